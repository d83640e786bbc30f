#pragma once
// What a document's bytes are, looked at before LibreOffice sees them.
//
// LibreOffice's own type detection decides which filter reads a file, but it
// imports any bytes at all as a text document, so random or damaged bytes
// would "convert". Only what is neither an office format LibreOffice reads
// nor text is refused here.
#include <string_view>

namespace quillet {

enum class OfficeContent {
    Container,  // OLE2 compound file, zip with a document part, RTF, Word 2.x, WordPerfect
    Markup,     // HTML or XML (Word 2003 XML, flat OpenDocument, web pages)
    Text,       // plain text in some encoding
    Unknown,    // none of these: refused
};

// `head` is the file's start (a few kilobytes), `tail` its last bytes (where a
// zip keeps its directory); for a small file both may be the whole file.
OfficeContent SniffOfficeContent(std::string_view head, std::string_view tail);

}  // namespace quillet
