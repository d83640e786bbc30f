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

// Name n (1 … 999) of the free-name search for `path`: the path itself for 1,
// then stem + "(n)" + extension beside it. Where a numbered name would be
// longer than `nameLimit` (the file system's limit, counted as
// FileNameLength counts; 0 for none), the stem loses whole characters from
// its end until it fits.
std::u16string FreeNameCandidate(std::u16string_view path, int n, std::size_t nameLimit = 0);
inline constexpr int kFreeNameCandidates = 999;

// Every user-visible text built from a format goes through this: at most 1023
// code units.
inline std::u16string FormatText(std::u16string_view format,
                                 std::initializer_list<FormatArg> args = {}) {
    return FormatBounded(1023, format, args);
}

}  // namespace quillet
