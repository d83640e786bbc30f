#include "platform/office/content_sniff.h"

#include <array>

#include "platform/office/text_decode.h"

namespace quillet {
namespace {

using namespace std::literals;

constexpr std::string_view kOle2 = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kZip = "PK\x03\x04";

// Names of the part that makes a zip a document LibreOffice reads: Word,
// PowerPoint, the package's type list, OpenDocument.
constexpr std::array<std::string_view, 5> kDocumentParts = {
    "[Content_Types].xml", "word/document.xml", "ppt/presentation.xml", "content.xml", "mimetype"};

// First bytes of the older binary word-processor formats LibreOffice imports:
// Word for Windows 1.x/2.x, Word for DOS, WordPerfect.
constexpr std::array<std::string_view, 4> kBinarySignatures = {
    "\xDB\xA5"sv, "\x9B\xA5"sv, "\x31\xBE\x00\x00"sv, "\xFF" "WPC"sv};

bool AsciiStartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != prefix[i]) return false;
    }
    return true;
}

// HTML or XML after an optional byte order mark and white space.
bool IsMarkup(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n'))
        head.remove_prefix(1);
    for (std::string_view tag : {"<?xml", "<!doctype html", "<html", "<head", "<body", "<meta", "<!--"})
        if (AsciiStartsWithNoCase(head, tag)) return true;
    return false;
}

bool NamesADocumentPart(std::string_view bytes) {
    for (std::string_view part : kDocumentParts)
        if (bytes.find(part) != std::string_view::npos) return true;
    return false;
}

}  // namespace

OfficeContent SniffOfficeContent(std::string_view head, std::string_view tail) {
    if (head.starts_with(kOle2)) return OfficeContent::Container;
    if (head.starts_with(kZip))
        return NamesADocumentPart(head) || NamesADocumentPart(tail) ? OfficeContent::Container
                                                                    : OfficeContent::Unknown;
    if (head.starts_with("{\\rtf")) return OfficeContent::Container;
    for (std::string_view signature : kBinarySignatures)
        if (head.starts_with(signature) && head.size() >= 128) return OfficeContent::Container;
    if (IsMarkup(head)) return OfficeContent::Markup;
    if (!head.empty() && LooksLikeText(head)) return OfficeContent::Text;
    return OfficeContent::Unknown;
}

}  // namespace quillet
