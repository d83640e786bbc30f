/*
 * Looks a path's lower-cased extension up in SupportedExtensions; a path without an extension
 * matches no row.
 */
#include "filelist/file_kind.h"

#include "filelist/path_helpers.h"

namespace quillet {

FileKind FileKindOf(std::u16string_view path) {
    std::u16string extension = PathExtension(path);
    for (const SupportedExtension& row : SupportedExtensions)
        if (row.extension == extension) return row.kind;
    return FileKind::Unsupported;
}

}  // namespace quillet
