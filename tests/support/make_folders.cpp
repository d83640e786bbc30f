/*
 * Creates a folder path through std::filesystem and reports failure by its result instead of an
 * exception.
 */
#include "make_folders.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace quillet::test {

bool MakeFolders(const std::u16string& path) {
    std::error_code error;
    std::filesystem::create_directories(NativePath(path), error);
    // The error code decides, because create_directories also returns false when the folder
    // already exists.
    return !error;
}

}  // namespace quillet::test
