// Rebuilding the cross-reference entries of a damaged file from the object
// headers found in its bytes and in the headers of its object streams.
#include <string_view>
#include <vector>

#include "pdf/reader/object_header_scan.h"
#include "pdf/reader/object_stream.h"
#include "pdf/reader/pdf_document.h"
#include "pdf/reader/pdf_lexer.h"

namespace quillet {

// One forward substring search for "obj"; the earliest readable definition
// of each object number wins.
bool PdfDocument::ScanObjectHeaders(std::map<std::int32_t, XrefEntry>& map) {
    ScanReadableObjects(
        [&](std::int32_t number) {
            return !map.count(number) && map.size() < static_cast<std::size_t>(kMaxObjectCount);
        },
        [&](std::uint64_t start, std::int32_t number, std::int32_t generation, PdfObject&) -> std::uint64_t {
            AddXrefEntry(map, number, XrefEntry::InFile(static_cast<std::int64_t>(start), generation));
            return 0;
        });
    return !map.empty();
}

void PdfDocument::ScanReadableObjects(
    const std::function<bool(std::int32_t)>& wanted,
    const std::function<std::uint64_t(std::uint64_t, std::int32_t, std::int32_t, PdfObject&)>& take) {
    ObjectHeaderScanner scanner(bytes_);
    std::uint64_t start = 0;
    std::int32_t number = 0;
    std::int32_t generation = 0;
    while (scanner.Next(start, number, generation)) {
        if (number <= 0 || !wanted(number)) continue;
        PdfObject object;
        const bool read = ReadObjectAt(static_cast<std::int64_t>(start), object);
        readDamage_ = {};
        if (!read) continue;
        if (const std::uint64_t next = take(start, number, generation, object); next > 0) scanner.SkipTo(next);
    }
}

// Adds the objects listed in the headers of the object streams among the
// objects found, without replacing entries already there.
void PdfDocument::AddObjectStreamEntries() {
    std::vector<std::int32_t> numbers;
    numbers.reserve(xref_.size());
    for (const auto& [number, entry] : xref_) numbers.push_back(number);
    for (std::int32_t number : numbers) {
        const PdfObject& object = ResolveObjectRef(number);
        const PdfObject* nValue = FindEntry(object, "N");
        const PdfObject* firstValue = FindEntry(object, "First");
        if (object.kind != PdfObjectKind::Stream || !nValue || nValue->kind != PdfObjectKind::Number ||
            !firstValue || firstValue->kind != PdfObjectKind::Number) {
            // Only object streams stay in the cache: the pass costs the
            // memory of those, not of every object in the file.
            ReleaseObject(number);
            continue;
        }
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
