#pragma once
// Plain-text files handed to LibreOffice as UTF-8 with a byte order mark.
//
// LibreOffice guesses the encoding of a text file itself, and garbles short
// texts in GBK and most texts in other legacy encodings. So the export decides:
// a byte order mark first, then valid UTF-8, then UTF-16 without a mark, then
// uchardet's guess. Where that guess is unsure (a single-byte encoding for a
// short text, or a Latin one for bytes that read as Chinese) GB18030 is
// preferred, because the program's users are Chinese. Bytes that do not decode
// become U+FFFD.
#include <string>
#include <string_view>

namespace quillet {

// The iconv name of the encoding the bytes are read in: "UTF-8", "UTF-16LE",
// "UTF-16BE", "GB18030", "BIG5", "CP932", "WINDOWS-1251", …
std::string DetectTextEncoding(std::string_view bytes);

// The text as UTF-8 with one leading byte order mark.
std::string TextToUtf8WithBom(std::string_view bytes);

// True when the bytes read as text in some encoding: no NUL bytes outside
// UTF-16, and hardly any control characters. Random or binary bytes are not.
bool LooksLikeText(std::string_view bytes);

}  // namespace quillet
