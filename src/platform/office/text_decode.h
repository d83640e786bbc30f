#pragma once
// Plain-text files handed to LibreOffice as UTF-8 with a byte order mark.
//
// LibreOffice guesses the encoding of a text file it is given, and short texts
// in GBK come out garbled. So the export decides itself: valid UTF-8 (with or
// without a byte order mark) stays as it is, UTF-16 with a byte order mark is
// converted, and anything else is read as GB18030 (which covers GBK and
// GB2312). Bytes that do not decode become U+FFFD.
#include <string>
#include <string_view>

namespace quillet {

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Gb18030 };

TextEncoding DetectTextEncoding(std::string_view bytes);

// The text as UTF-8 with a leading byte order mark.
std::string TextToUtf8WithBom(std::string_view bytes);

}  // namespace quillet
