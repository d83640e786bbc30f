// The chain of cross-reference sections (newest first, through "Prev"), the
// classic "xref" tables with their trailers, and the streams of hybrid files.
#include <limits>
#include <unordered_set>

#include "pdf/reader/pdf_document.h"
#include "pdf/reader/pdf_lexer.h"

namespace quillet {

namespace {

bool FitsObjectNumber(std::int64_t number) {
    return number >= std::numeric_limits<std::int32_t>::min() &&
           number <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// Where the section at `offset` starts: its first byte after white space.
bool PdfDocument::SectionStart(std::int64_t offset, std::uint64_t& at) const {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size()) return false;
    PdfLexer lexer(bytes_.data() + offset, bytes_.size() - static_cast<std::uint64_t>(offset));
    lexer.SkipWhitespace();
    at = static_cast<std::uint64_t>(offset) + lexer.pos;
    return true;
}

// Reads the table or stream at `at` into `section`, with its trailer.
bool PdfDocument::ReadSection(std::uint64_t at, std::map<std::int32_t, XrefEntry>& section,
                              PdfObject& sectionTrailer) {
    PdfLexer lexer(bytes_.data() + at, bytes_.size() - at);
    const auto start = static_cast<std::int64_t>(at);
    return lexer.LookingAt("xref") ? ReadXrefTable(start + 4, section, sectionTrailer)
                                   : ReadXrefStream(start, section, sectionTrailer);
}

namespace {

// Adds the entries of an older (or a lesser) source to `map`, which keeps
// its own where both have a number.
void AddMissing(std::map<std::int32_t, XrefEntry>& map, std::map<std::int32_t, XrefEntry>& older) {
    if (map.empty()) {
        map.swap(older);
        return;
    }
    for (const auto& [number, entry] : older) {
        if (map.size() >= static_cast<std::size_t>(kMaxObjectCount)) return;
        map.try_emplace(number, entry);
    }
}

}  // namespace

// The section an offset of the file's cross-reference data names, read into
// `entries` (first wins). Files with bytes before "%PDF-" count their offsets
// from the header or from the start of the file: the offset is tried as
// written, and shifted by the header's position when nothing reads there; a
// failed try leaves nothing in `entries`, which must then start empty.
// False when neither reads or the section was read before (`seen` says which).
bool PdfDocument::ReadSectionNamed(std::int64_t offset, std::map<std::int32_t, XrefEntry>& entries,
                                   PdfObject& sectionTrailer, std::unordered_set<std::uint64_t>& visited,
                                   bool& seen) {
    seen = false;
    const std::int64_t shift = static_cast<std::int64_t>(headerOffset_);
    for (int attempt = 0; attempt < (shift > 0 ? 2 : 1); ++attempt) {
        const std::int64_t candidate = attempt == 0 ? offset : offset + shift;
        std::uint64_t at = 0;
        if (!SectionStart(candidate, at)) continue;
        if (visited.contains(at)) {
            seen = true;
            return false;
        }
        if (shift > 0) entries.clear();
        sectionTrailer = PdfObject();
        if (ReadSection(at, entries, sectionTrailer)) {
            visited.insert(at);
            return true;
        }
    }
    return false;
}

// Reads the section at `offset` and the older ones its "Prev" entries lead
// to. Entries are first-wins, so newer sections take precedence; only the
// newest trailer is kept. A classic section's "XRefStm" stream (a hybrid
// file) fills the gaps of that section before the older sections are read,
// so its entries outrank theirs; one that does not read fails the chain, as
// the older sections would otherwise stand in for the objects it lists.
// A section met a second time ends the chain (files that point "Prev" at
// themselves are otherwise valid); an absurdly long chain fails it.
bool PdfDocument::ParseXrefChain(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map) {
    std::unordered_set<std::uint64_t> visited;
    for (int sections = 0;; ++sections) {
        if (sections >= kMaxXrefSections) return false;
        // A try that may be followed by another goes to a map of its own.
        std::map<std::int32_t, XrefEntry> section;
        std::map<std::int32_t, XrefEntry>& entries = headerOffset_ > 0 ? section : map;
        PdfObject sectionTrailer;
        bool seen = false;
        if (!ReadSectionNamed(offset, entries, sectionTrailer, visited, seen)) {
            if (!seen) return false;
            NoteDamage(u"[dbg] xref 链回到已读的段（偏移 %lld），到此为止\n", {offset});
            return true;
        }
        if (!AddHybridStream(sectionTrailer, entries, visited)) return false;
        if (&entries != &map) AddMissing(map, section);
        const PdfObject* prev = FindEntry(sectionTrailer, "Prev");
        const bool follow = prev && prev->kind == PdfObjectKind::Number;
        if (follow) offset = ToInt64(prev->number);
        if (trailer_.entries.empty()) trailer_ = std::move(sectionTrailer);
        if (!follow) return true;
    }
}

// The cross-reference stream a classic trailer's "XRefStm" names. Its
// entries only fill numbers the table did not give. False when the stream
// does not read; one read before (as another section) adds nothing.
bool PdfDocument::AddHybridStream(const PdfObject& sectionTrailer, std::map<std::int32_t, XrefEntry>& section,
                                  std::unordered_set<std::uint64_t>& visited) {
    const PdfObject* stream = FindEntry(sectionTrailer, "XRefStm");
    if (!stream || stream->kind != PdfObjectKind::Number) return true;
    // A stream that fails may leave rows behind, so it always gets a map of its own.
    std::map<std::int32_t, XrefEntry> entries;
    PdfObject ignored;
    bool seen = false;
    if (!ReadSectionNamed(ToInt64(stream->number), entries, ignored, visited, seen)) {
        if (!seen) NoteDamage(u"[dbg] XRefStm 无法读取（偏移 %lld）\n", {ToInt64(stream->number)});
        return seen;
    }
    AddMissing(section, entries);
    return true;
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
            if (!ChargeXrefRows(1)) return false;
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
