#pragma once
// Path and text helpers on UTF-16 paths exactly as supplied: nothing is
// normalised. Both '\' and '/' count as separators when a path is searched;
// the program itself inserts '/'.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text_format.h"

namespace quillet {

inline constexpr char16_t kPathSeparator = u'/';

std::u16string AsciiLower(std::u16string_view text);
std::u16string PathFileName(std::u16string_view path);
std::u16string PathExtension(std::u16string_view path);
std::u16string PathStem(std::u16string_view path);
std::u16string PathParent(std::u16string_view path);
std::u16string PathJoin(std::u16string_view folder, std::u16string_view name);
bool PathExists(std::u16string_view path);
std::u16string UniquePath(std::u16string_view path);

// Every user-visible text built from a format goes through this: at most 1023
// code units.
inline std::u16string FormatText(std::u16string_view format,
                                 std::initializer_list<FormatArg> args = {}) {
    return FormatBounded(1023, format, args);
}

}  // namespace quillet
