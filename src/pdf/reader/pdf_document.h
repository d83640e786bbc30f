#pragma once
// One source PDF opened for merging, held whole in memory, with its
// cross-reference entries and the caches of resolved objects and decoded
// object streams.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pdf/reader/pdf_object.h"

namespace quillet {

struct XrefEntry {
    std::int32_t type = 0;  // 1: in the file at offset a; 2: inside object stream a at index b
    std::int64_t a = 0;
    std::int32_t b = 0;
};

// A decoded object stream with its header pairs, parsed once.
struct DecodedObjectStream {
    std::string data;
    bool headerParsed = false;
    // Offsets (relative to First) of the header pairs that read, in order.
    std::vector<std::int64_t> offsets;
    bool headerFailed = false;  // a pair failed to read after offsets.size() pairs
};

// Every document may inflate at most this many bytes in all; past it an
// inflation fails as if the data were corrupt, so a small hostile file cannot
// exhaust memory.
inline constexpr std::uint64_t kDecodeBudgetBytes = 1ull << 30;

class PdfDocument {
public:
    // Reads and opens the file; on failure `error` holds the reason.
    bool Open(const std::u16string& path);
    // Opens bytes already in memory (the same checks from the header on).
    bool OpenBytes(std::string fileBytes);

    bool ReadObjectAt(std::int64_t offset, PdfObject& object);
    PdfObject ResolveObject(std::int32_t objectNumber);
    PdfObject Dereference(const PdfObject& object, int depth);
    std::int32_t FindCatalog();
    std::vector<std::int32_t> CollectPageObjects();
    bool RebuildByScanning();

    // Inflates with zlib under the document's decode budget; empty on failure.
    std::string InflateData(const PdfObject& stream);

    std::string bytes;
    std::map<std::int32_t, XrefEntry> xref;
    std::map<std::int32_t, PdfObject> objectCache;
    std::map<std::int32_t, DecodedObjectStream> objectStreamCache;
    PdfObject trailer;
    std::u16string error;

    std::uint64_t decodedBytes = 0;  // inflated so far, against kDecodeBudgetBytes

private:
    std::set<std::int32_t> resolving_;  // numbers whose resolution is in progress
};

}  // namespace quillet
