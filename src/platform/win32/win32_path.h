#pragma once
// The program's UTF-16 paths as the wide-character Win32 functions take them.
//
// wchar_t is 16 bits on Windows, so a path is passed on code unit for code
// unit. A path too long for the classic limit of 260 characters is made
// absolute and given the \\?\ prefix (\\?\UNC\ for a share), under which the
// file functions accept up to 32,767 characters.
#include <string>
#include <string_view>

namespace quillet::win32 {

std::wstring Wide(std::u16string_view text);
std::u16string FromWide(std::wstring_view text);

// `path` ready for CreateFileW and its kin: unchanged while it is short
// enough, else absolute with the long-path prefix. Empty stays empty.
std::wstring FileApiPath(std::u16string_view path);

}  // namespace quillet::win32
