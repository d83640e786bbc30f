#pragma once
// One source PDF opened for merging, held whole in memory, with its
// cross-reference entries and the caches of resolved objects and decoded
// object streams.
//
// Nothing here throws or writes the file; unreadable objects resolve to Null.
// All offsets and sizes are 64-bit and checked against the bytes held.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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
    // Object numbers of those pairs, truncated to 32 bits, in the same order.
    std::vector<std::int32_t> objectNumbers;
    bool headerFailed = false;  // a pair failed to read after offsets.size() pairs
};

// Every document may inflate at most this many bytes in all; past it an
// inflation fails as if the data were corrupt, so a small hostile file cannot
// exhaust memory.
inline constexpr std::uint64_t kDecodeBudgetBytes = 1ull << 30;

// Object syntax read per document (indirect objects, objects inside object
// streams, stream data) is limited to this many bytes plus 16 times the file
// and decoded sizes; past it reads fail as if the object were unreadable.
// Honest files read each byte a few times at most (objects dropped from
// `objectCache` and read again count again); overlapping objects of a
// hostile file (thousands of headers inside one unterminated string) would
// otherwise cost quadratic time and memory.
inline constexpr std::uint64_t kParseBudgetBaseBytes = 64ull << 20;

// At most this many cross-reference entries per document, rows per
// cross-reference stream and header pairs per object stream: the largest
// number of indirect objects a PDF file may hold, plus one.
inline constexpr std::int64_t kMaxObjectCount = 1 << 23;

// Object resolutions nest (a stream's Length, an object stream's container, a
// DecodeParms reference); deeper nesting than this resolves to Null.
inline constexpr int kMaxResolveNesting = 32;

// One (first object number, count) pair of a cross-reference stream's Index.
struct XrefSubsection {
    std::int32_t first = 0;
    std::int32_t count = 0;
};

// A document touches no process-wide state except the debug lines of the
// merge log (LogDebug, only while mergeDebug is on), so with debugging off
// separate documents may be opened on separate threads.
class PdfDocument {
public:
    // Reads and opens the file; on failure `error` holds the reason.
    bool Open(const std::u16string& path);
    // Opens bytes already in memory (the same checks from the header on).
    bool OpenBytes(std::string fileBytes);

    // Reads the indirect object whose header starts at `offset`.
    bool ReadObjectAt(std::int64_t offset, PdfObject& object);

    // The object with this number, as a copy (Null when it has no entry or
    // cannot be read). Each number is read at most once; results are cached.
    PdfObject ResolveObject(std::int32_t objectNumber);
    // The same object without the copy: a reference to the entry in
    // `objectCache`. It stays valid until the entry is erased (RebuildByScanning
    // and Open empty the cache) or the document is destroyed; later
    // resolutions never move it. Use it to read or serialize big streams
    // without copying them.
    const PdfObject& ResolveObjectRef(std::int32_t objectNumber);

    // Follows at most 9 references from depth 1 (every caller passes 1).
    PdfObject Dereference(const PdfObject& object, int depth);
    // The same without copying: `object` itself when it is not followed,
    // otherwise an entry of `objectCache` (valid as for ResolveObjectRef).
    const PdfObject& DereferenceRef(const PdfObject& object, int depth);

    std::int32_t FindCatalog();
    std::vector<std::int32_t> CollectPageObjects();
    bool RebuildByScanning();

    // Inflates with zlib under the document's decode budget; empty on failure.
    std::string InflateData(const PdfObject& stream);
    // Flate (when listed) and the declared predictor; other filters stay applied.
    std::string DecodeStreamData(const PdfObject& stream);
    // DecodeStreamData, re-decoded under other predictors when the object
    // stream header does not read in full.
    std::string DecodeObjectStream(const PdfObject& stream);

    std::string bytes;
    std::map<std::int32_t, XrefEntry> xref;
    std::map<std::int32_t, PdfObject> objectCache;
    std::map<std::int32_t, DecodedObjectStream> objectStreamCache;
    PdfObject trailer;
    std::u16string error;

    std::uint64_t decodedBytes = 0;    // inflated so far, against kDecodeBudgetBytes
    std::uint64_t inflationCount = 0;  // zlib inflations run so far (diagnostics, tests)
    std::uint64_t parsedBytes = 0;     // object syntax read so far, against the parse budget

    // False once the parse budget is spent.
    bool ParseBudgetLeft() const;

private:
    void Reset();
    bool FindStartXref(std::int64_t& offset) const;
    bool ParseXrefSection(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map, int depth);
    bool ReadXrefTable(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map,
                       PdfObject& sectionTrailer);
    bool ReadXrefStream(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map,
                        PdfObject& sectionTrailer);
    std::string DecodeXrefStream(const PdfObject& stream, std::int64_t w0, std::int64_t w1,
                                 std::int64_t w2, const std::vector<XrefSubsection>& subsections);
    bool FindEndstream(std::uint64_t from, std::uint64_t& found);
    void ResolveInObjectStream(std::int32_t objectNumber, const XrefEntry& entry, PdfObject& result);
    DecodedObjectStream& DecodedStreamFor(std::int32_t containerNumber, const PdfObject& container);
    const PdfObject* DecodeParmsDictionary(const PdfObject& stream);
    bool ScanObjectHeaders(std::map<std::int32_t, XrefEntry>& map);
    void AddObjectStreamEntries();

    std::vector<std::int32_t> resolving_;  // numbers whose resolution is in progress
    // The last forward search for "endstream": from where, and where it was
    // found (npos: nowhere after that point). Makes repeated searches linear.
    std::uint64_t endstreamFrom_ = UINT64_MAX;
    std::uint64_t endstreamAt_ = 0;
    const char* endstreamBytes_ = nullptr;  // the bytes that answer was about
    std::uint64_t endstreamSize_ = 0;
};

}  // namespace quillet
