// Rebuilding the cross-reference entries of a damaged file from the object
// headers found in its bytes and in the headers of its object streams.
#include <limits>
#include <string_view>
#include <vector>

#include "pdf/reader/object_stream.h"
#include "pdf/reader/pdf_document.h"
#include "pdf/reader/pdf_lexer.h"

namespace quillet {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return IsPdfWhitespace(static_cast<unsigned char>(c)); }

// Decimal digits as a positive 32-bit value; false when it does not fit.
bool DigitsToInt32(std::string_view digits, std::int32_t& value) {
    std::int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<std::int32_t>::max()) return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// Where the object header ending with the "obj" at `k` starts, with its
// number and generation: digits, white space, digits, white space before k.
// The byte before the object number is not examined.
bool HeaderBefore(std::string_view file, std::uint64_t k, std::uint64_t& start,
                  std::int32_t& number, std::int32_t& generation) {
    if (k == 0 || !IsSpace(file[k - 1])) return false;  // rejects "endobj" and "0obj"
    std::uint64_t i = k;  // one past the byte being looked at
    while (i > 0 && IsSpace(file[i - 1])) --i;
    if (i == 0) return false;
    const std::uint64_t generationEnd = i;
    while (i > 0 && IsDigit(file[i - 1])) --i;
    const std::uint64_t generationStart = i;
    if (generationStart == generationEnd) return false;
    while (i > 0 && IsSpace(file[i - 1])) --i;
    if (i == 0) return false;
    const std::uint64_t numberEnd = i;
    while (i > 0 && IsDigit(file[i - 1])) --i;
    if (i == numberEnd) return false;
    start = i;
    return DigitsToInt32(file.substr(i, numberEnd - i), number) &&
           DigitsToInt32(file.substr(generationStart, generationEnd - generationStart), generation);
}

}  // namespace

// One forward substring search for "obj"; the earliest readable definition
// of each object number wins.
bool PdfDocument::ScanObjectHeaders(std::map<std::int32_t, XrefEntry>& map) {
    const std::string_view file(bytes_);
    if (file.size() < 3) return false;
    std::uint64_t from = 0;
    while (from <= file.size() - 3) {
        const std::size_t k = file.find("obj", from);
        if (k == std::string_view::npos) break;
        from = k + 3;
        std::uint64_t start = 0;
        std::int32_t number = 0;
        std::int32_t generation = 0;
        if (!HeaderBefore(file, k, start, number, generation) || number <= 0) continue;
        if (map.count(number) || map.size() >= static_cast<std::size_t>(kMaxObjectCount)) continue;
        PdfObject object;
        if (!ReadObjectAt(static_cast<std::int64_t>(start), object)) continue;
        AddXrefEntry(map, number, XrefEntry::InFile(static_cast<std::int64_t>(start), generation));
    }
    return !map.empty();
}

// Adds the objects listed in the headers of the object streams among the
// objects found, without replacing entries already there.
void PdfDocument::AddObjectStreamEntries() {
    std::vector<std::int32_t> numbers;
    numbers.reserve(xref_.size());
    for (const auto& [number, entry] : xref_) numbers.push_back(number);
    for (std::int32_t number : numbers) {
        const PdfObject& object = ResolveObjectRef(number);
        if (object.kind != PdfObjectKind::Stream) continue;
        const PdfObject* nValue = FindEntry(object, "N");
        const PdfObject* firstValue = FindEntry(object, "First");
        if (!nValue || nValue->kind != PdfObjectKind::Number || !firstValue ||
            firstValue->kind != PdfObjectKind::Number)
            continue;
        DecodedObjectStream decoded;
        decoded.data = DecodeObjectStream(object);
        if (decoded.data.empty()) continue;
        DecodedObjectStream& stored = objectStreamCache_.insert_or_assign(number, std::move(decoded)).first->second;
        ParseObjectStreamHeader(stored, ToInt32(nValue->number), ToInt64(firstValue->number));
        for (std::size_t i = 0; i < stored.objectNumbers.size(); ++i) {
            if (xref_.size() >= static_cast<std::size_t>(kMaxObjectCount)) return;
            xref_.try_emplace(stored.objectNumbers[i], XrefEntry::InObjectStream(number, static_cast<std::int32_t>(i)));
        }
    }
}

bool PdfDocument::RebuildByScanning() {
    std::map<std::int32_t, XrefEntry> found;
    if (!ScanObjectHeaders(found)) return false;
    xref_ = std::move(found);
    objectCache_.clear();
    objectStreamCache_.clear();
    AddObjectStreamEntries();
    return true;
}

}  // namespace quillet
