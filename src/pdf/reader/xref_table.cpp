// The chain of cross-reference sections (newest first, through "Prev") and
// the classic "xref" tables with their trailers.
#include <limits>

#include "pdf/reader/pdf_document.h"
#include "pdf/reader/pdf_lexer.h"

namespace quillet {

namespace {

// Sections at depths 0 to 20 are read; a longer chain or a loop fails.
constexpr int kMaxXrefDepth = 20;

bool FitsObjectNumber(std::int64_t number) {
    return number >= std::numeric_limits<std::int32_t>::min() &&
           number <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// Reads the section at `offset` and the older ones its "Prev" entries lead
// to. Entries are first-wins, so newer sections take precedence; only the
// newest trailer is kept.
bool PdfDocument::ParseXrefSection(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map,
                                   int depth) {
    for (;; ++depth) {
        if (depth > kMaxXrefDepth || offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size())
            return false;
        PdfLexer lexer(bytes_.data() + offset, bytes_.size() - static_cast<std::uint64_t>(offset));
        lexer.SkipWhitespace();
        PdfObject sectionTrailer;
        bool read = lexer.LookingAt("xref") ? ReadXrefTable(offset + lexer.pos + 4, map, sectionTrailer)
                                            : ReadXrefStream(offset, map, sectionTrailer);
        if (!read) return false;
        const PdfObject* prev = FindEntry(sectionTrailer, "Prev");
        const bool follow = prev && prev->kind == PdfObjectKind::Number;
        if (follow) offset = ToInt64(prev->number);
        if (trailer_.entries.empty()) trailer_ = std::move(sectionTrailer);
        if (!follow) return true;
    }
}

// A classic table starting right after the keyword "xref": subsections of
// rows "offset generation n|f", then "trailer" and its dictionary. Only the
// token sequence matters, not the 20-byte row layout.
bool PdfDocument::ReadXrefTable(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map,
                                PdfObject& sectionTrailer) {
    const std::uint64_t base = static_cast<std::uint64_t>(offset);
    PdfLexer lexer(bytes_.data() + base, bytes_.size() - base);
    for (;;) {
        lexer.SkipWhitespace();
        if (lexer.LookingAt("trailer")) break;
        double firstValue = 0.0;
        double countValue = 0.0;
        if (!lexer.ReadNumber(firstValue) || !lexer.ReadNumber(countValue)) return false;
        const std::int64_t first = ToInt32(firstValue);
        const std::int32_t count = ToInt32(countValue);
        // Every row must read, so a huge count ends with the data.
        for (std::int64_t j = 0; j < count; ++j) {
            double rowOffset = 0.0;
            double generation = 0.0;
            if (!lexer.ReadNumber(rowOffset) || !lexer.ReadNumber(generation)) return false;
            lexer.SkipWhitespace();
            if (lexer.AtEnd()) return false;
            const char letter = lexer.data[lexer.pos++];
            if (letter != 'n' || !FitsObjectNumber(first + j) ||
                map.size() >= static_cast<std::size_t>(kMaxObjectCount))
                continue;
            AddXrefEntry(map, static_cast<std::int32_t>(first + j),
                         XrefEntry::InFile(ToInt64(rowOffset), ToInt32(generation)));
        }
    }
    lexer.pos += 7;
    if (!lexer.ReadObject(sectionTrailer) || sectionTrailer.kind != PdfObjectKind::Dictionary)
        return false;
    return true;
}

}  // namespace quillet
