#pragma once
// UTF-16 <-> UTF-8 conversion at the boundaries of the program (file system,
// terminal, Qt, LibreOffice).
//
// Linux file names are byte strings that need not be valid UTF-8. So that
// every such name survives the trip into the program's UTF-16 texts and back,
// a byte that is not part of a valid UTF-8 sequence becomes the lone
// surrogate U+DC80 + (byte - 0x80) and is turned back into that byte on the
// way out. Any other lone surrogate is written as U+FFFD.
#include <string>
#include <string_view>

namespace quillet {

std::u16string FromUtf8(std::string_view bytes);
std::string ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of one code point to `out`.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace quillet
