#include "make_folders.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/win32/win32_path.h"

namespace quillet::test {

bool MakeFolders(const std::u16string& path) {
    // Every prefix that ends before a separator, from the shortest; a drive
    // or share root already exists and fails harmlessly.
    for (std::size_t at = path.find_first_of(u"\\/", 1); at != std::u16string::npos;
         at = path.find_first_of(u"\\/", at + 1))
        ::CreateDirectoryW(win32::FileApiPath(path.substr(0, at)).c_str(), nullptr);
    ::CreateDirectoryW(win32::FileApiPath(path).c_str(), nullptr);
    return GetEntryType(path) == EntryType::Directory;
}

}  // namespace quillet::test
