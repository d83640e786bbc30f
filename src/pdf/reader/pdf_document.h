#pragma once
// One source PDF opened for merging, with its cross-reference entries and the
// caches of resolved objects and decoded object streams.
//
// Nothing here throws or writes the file; unreadable objects resolve to Null.
// All offsets and sizes are 64-bit and checked against the bytes held. The
// state is private: callers resolve objects by number, read the trailer and
// the cross-reference entries, and tell the document which cached objects
// they no longer need.
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/crypt/standard_security.h"
#include "pdf/reader/merge_log.h"
#include "pdf/reader/pdf_lexer.h"
#include "pdf/reader/pdf_object.h"
#include "pdf/reader/reader_limits.h"
#include "platform/mapped_file.h"

namespace quillet {

// Where the cross-reference data say an object lives.
enum class XrefKind : std::int32_t {
    InFile = 1,          // at a byte offset of the file
    InObjectStream = 2,  // inside an object stream
};

struct XrefEntry {
    XrefKind kind = XrefKind::InFile;
    // InFile: the offset of the object's header, and its generation.
    std::int64_t offset = 0;
    std::int32_t generation = 0;
    // InObjectStream: the number of the object stream as the entry gives it
    // (truncated to 32 bits when it is resolved), and the object's index in it.
    std::int64_t stream = 0;
    std::int32_t index = 0;

    static XrefEntry InFile(std::int64_t offset, std::int32_t generation) {
        XrefEntry entry;
        entry.offset = offset;
        entry.generation = generation;
        return entry;
    }
    static XrefEntry InObjectStream(std::int64_t stream, std::int32_t index) {
        XrefEntry entry;
        entry.kind = XrefKind::InObjectStream;
        entry.stream = stream;
        entry.index = index;
        return entry;
    }
};

// Adds `entry` for `number` unless the map holds one already (first wins).
// Cross-reference rows mostly come in ascending order, which costs nothing
// here.
inline void AddXrefEntry(std::map<std::int32_t, XrefEntry>& map, std::int32_t number, const XrefEntry& entry) {
    if (map.empty() || std::prev(map.end())->first < number)
        map.emplace_hint(map.end(), number, entry);
    else
        map.try_emplace(number, entry);
}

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

// One (first object number, count) pair of a cross-reference stream's Index.
struct XrefSubsection {
    std::int32_t first = 0;
    std::int32_t count = 0;
};

// A document touches no state outside itself: its debug lines go to the log
// it was made with, so separate documents may be used on separate threads.
// One document is used by one thread at a time.
//
// A file is mapped, not read: only the parts that are parsed are read into
// memory, and stream data are views of the file (see stream_data.h), valid
// while the document stays open.
class PdfDocument {
public:
    // Debug lines go nowhere.
    PdfDocument();
    // Debug lines go to `log` (when it has debugging on), which must outlive
    // the document.
    explicit PdfDocument(MergeLog& log);
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Maps and opens the file; on failure Error() holds the reason. A file
    // whose cross-reference data cannot be read (neither encrypted nor "not a
    // PDF") is rebuilt from the objects found in it, and the log says so.
    bool Open(const std::u16string& path);
    // Opens bytes already in memory (the same checks from the header on).
    bool OpenBytes(std::string fileBytes);
    // The reason of the last failed Open; empty otherwise.
    const std::u16string& Error() const { return error_; }
    // Why the bytes read from the file since Open may not be the file's:
    // "文件在转换过程中被修改" when another program shortened or wrote to
    // it meanwhile, "读取失败" when a read of it failed; empty when they are
    // its own (and for bytes given to OpenBytes). What was made of a file
    // with such a failure must be thrown away.
    std::u16string SourceFailure() const;
    // Whether the last Open rebuilt the document by scanning, because its
    // cross-reference data could not be read, and why they could not (the
    // text Open would have failed with).
    bool Rebuilt() const { return !rebuildReason_.empty(); }
    const std::u16string& RebuildReason() const { return rebuildReason_; }
    // The decryption of an encrypted file that opened with the empty user
    // password (its strings and streams are handed out decrypted); null for
    // a file that is not encrypted.
    const DocumentDecryption* Decryption() const { return decryption_ ? &*decryption_ : nullptr; }
    // Where "%PDF-" starts (0 unless junk comes before it).
    std::uint64_t HeaderOffset() const { return headerOffset_; }

    // Reads the indirect object whose header starts at `offset`.
    bool ReadObjectAt(std::int64_t offset, PdfObject& object);

    // The object with this number, as a copy (Null when it has no entry or
    // cannot be read). Each number is read at most once; results are cached.
    PdfObject ResolveObject(std::int32_t objectNumber);
    // The same object without the copy: a reference into the cache. It stays
    // valid until the object is released (ReleaseObject, TakeStreamData) or
    // the cache is emptied (RebuildByScanning, Open) or the document is
    // destroyed; later resolutions never move it. Use it to read or serialize
    // big streams without copying them.
    const PdfObject& ResolveObjectRef(std::int32_t objectNumber);

    // Follows at most 9 references from depth 1 (every caller passes 1).
    PdfObject Dereference(const PdfObject& object, int depth);
    // The same without copying: `object` itself when it is not followed,
    // otherwise an object in the cache (valid as for ResolveObjectRef).
    const PdfObject& DereferenceRef(const PdfObject& object, int depth);

    std::int32_t FindCatalog();
    std::vector<std::int32_t> CollectPageObjects();
    bool RebuildByScanning();

    // Drops an object from the cache: a caller that is done with it lets its
    // memory go. A later resolution reads it afresh from the file.
    void ReleaseObject(std::int32_t objectNumber);
    // Moves the data of a cached stream out of the cache, dropping the entry
    // as ReleaseObject does; empty when the object is not a cached stream.
    StreamData TakeStreamData(std::int32_t objectNumber);

    // Inflates with zlib under the document's decode budget; empty on failure.
    std::string InflateData(const PdfObject& stream);
    // Flate (when listed) and the declared predictor; other filters stay applied.
    std::string DecodeStreamData(const PdfObject& stream);
    // DecodeStreamData, re-decoded under other predictors when the object
    // stream header does not read in full.
    std::string DecodeObjectStream(const PdfObject& stream);

    // The file as opened.
    std::string_view Bytes() const { return bytes_; }
    // The open file the bytes were mapped from, for copying ranges of it
    // later; null for bytes given to OpenBytes.
    std::shared_ptr<const InputFile> SourceFile() const { return file_ ? file_->Descriptor() : nullptr; }
    // The newest trailer (Null until a section supplied one).
    const PdfObject& Trailer() const { return trailer_; }
    // The cross-reference entries by object number.
    const std::map<std::int32_t, XrefEntry>& Xref() const { return xref_; }
    const XrefEntry* FindXrefEntry(std::int32_t objectNumber) const;
    // Whether the object is in the cache (resolved and not released since).
    bool IsCached(std::int32_t objectNumber) const { return objectCache_.contains(objectNumber); }
    bool HasDecodedObjectStream(std::int32_t objectNumber) const {
        return objectStreamCache_.contains(objectNumber);
    }

    std::uint64_t DecodedBytes() const { return decodedBytes_; }      // inflated so far
    std::uint64_t InflationCount() const { return inflationCount_; }  // zlib inflations run so far
    // False once the parse budget is spent.
    bool ParseBudgetLeft() const;

    MergeLog& Log() { return *log_; }

private:
    // Lets the reader's tests set up states that no file produces.
    friend struct PdfDocumentInternals;

    enum class XrefRead { Read, Damaged, Encrypted };
    // Encrypted: the recovered trailer's /Encrypt did not open (error_ says why).
    enum class RebuildResult { Rebuilt, Failed, Encrypted };

    void Reset();
    // Opens the bytes held (bytes_), from the header check on.
    bool OpenHeld();
    // Reads the cross-reference chain from "startxref"; sets error_ unless Read.
    XrefRead ReadXref();
    bool FindStartXref(std::int64_t& offset) const;
    bool SectionStart(std::int64_t offset, std::uint64_t& at) const;
    bool ReadSection(std::uint64_t at, std::map<std::int32_t, XrefEntry>& section, PdfObject& sectionTrailer);
    bool ReadSectionNamed(std::int64_t offset, std::map<std::int32_t, XrefEntry>& section,
                          PdfObject& sectionTrailer, std::unordered_set<std::uint64_t>& visited, bool& seen);
    bool ParseXrefChain(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map);
    bool AddHybridStream(const PdfObject& sectionTrailer, std::map<std::int32_t, XrefEntry>& section,
                         std::unordered_set<std::uint64_t>& visited);
    bool ReadXrefTable(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map,
                       PdfObject& sectionTrailer);
    bool ReadXrefStream(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map,
                        PdfObject& sectionTrailer);
    std::string DecodeXrefStream(const PdfObject& stream, std::int64_t w0, std::int64_t w1,
                                 std::int64_t w2, const std::vector<XrefSubsection>& subsections);
    bool FindEndstream(std::uint64_t from, std::uint64_t& found);
    bool EndsAtKeyword(std::uint64_t at) const;
    // Counts rows of cross-reference data; false once kXrefRowBudget is spent.
    bool ChargeXrefRows(std::uint64_t rows) {
        xrefRows_ += rows;
        return xrefRows_ <= kXrefRowBudget;
    }
    // The offset an in-file entry names, shifted by the header's position
    // when the object is not at the offset as written but is there.
    std::int64_t ObjectOffset(std::int32_t objectNumber, std::int64_t offset) const;
    bool ObjectHeaderAt(std::int64_t offset, std::int32_t objectNumber) const;
    void ResolveInObjectStream(std::int32_t objectNumber, const XrefEntry& entry, PdfObject& result);
    DecodedObjectStream& DecodedStreamFor(std::int32_t containerNumber, const PdfObject& container);
    const PdfObject* DecodeParmsDictionary(const PdfObject& stream);
    // Whether the object is a dictionary of that /Type (or, with `streamToo`,
    // a stream whose dictionary is); left out of the cache when not.
    bool ResolvesToType(std::int32_t number, std::string_view type, bool streamToo = false);
    bool ScanObjectHeaders(std::map<std::int32_t, XrefEntry>& map);
    // One pass over the object headers in the file: for each positive number
    // that `wanted` accepts and whose object reads, `take(start, number,
    // generation, object)`. What `take` returns is where the search for the
    // next header goes on; 0 goes on right after this header.
    void ScanReadableObjects(
        const std::function<bool(std::int32_t)>& wanted,
        const std::function<std::uint64_t(std::uint64_t, std::int32_t, std::int32_t, PdfObject&)>& take);
    void AddObjectStreamEntries();
    // Opens the trailer's /Encrypt with the empty user password; sets error_
    // when it does not open (see document_security.cpp).
    bool OpenSecurity();
    std::string FirstDocumentId();
    // Decrypts the strings and stream data of the object just read from the
    // file under its header's number and generation; false when they do not
    // decrypt (see object_decryption.cpp).
    bool DecryptObject(std::int32_t number, std::int32_t generation, PdfObject& object);
    // The rebuild of a file whose cross-reference data do not read: every
    // object's newest definition, and the newest trailer (see rebuild_damaged.cpp).
    // A trailer with /Encrypt opens the security before object streams are read.
    RebuildResult RebuildDamaged();

    // Tolerated damage goes to the log as debug lines, at most
    // kMaxDamageNotes of them per document.
    void NoteDamage(std::u16string_view format, std::initializer_list<FormatArg> args);
    void NoteObjectDamage(std::int32_t objectNumber, const ParseDamage& damage);

    MergeLog quietLog_;
    MergeLog* log_ = &quietLog_;

    std::u16string path_;               // as given to Open, for the log
    std::unique_ptr<MappedFile> file_;  // the file Open mapped
    std::string ownedBytes_;            // the bytes given to OpenBytes
    std::string_view bytes_;            // one of the two
    std::map<std::int32_t, XrefEntry> xref_;
    // Node-based, so a cached object never moves while others come and go.
    std::unordered_map<std::int32_t, PdfObject> objectCache_;
    std::map<std::int32_t, DecodedObjectStream> objectStreamCache_;
    PdfObject trailer_;
    std::u16string error_;
    std::uint64_t headerOffset_ = 0;
    std::u16string rebuildReason_;
    bool encryptionSeen_ = false;  // the rebuild met an encryption dictionary
    std::optional<DocumentDecryption> decryption_;
    std::int32_t encryptObject_ = 0;  // the /Encrypt dictionary's number, never decrypted
    ParseDamage readDamage_;       // tolerated by the object being read
    int damageNotes_ = 0;

    std::uint64_t decodedBytes_ = 0;    // against kDecodeBudgetBytes
    std::uint64_t inflationCount_ = 0;
    std::uint64_t parsedBytes_ = 0;     // against the parse budget
    std::uint64_t xrefRows_ = 0;        // against kXrefRowBudget

    std::vector<std::int32_t> resolving_;  // numbers whose resolution is in progress
    // The last forward search for "endstream": from where, and where it was
    // found (npos: nowhere after that point). Makes repeated searches linear.
    std::uint64_t endstreamFrom_ = UINT64_MAX;
    std::uint64_t endstreamAt_ = 0;
};

}  // namespace quillet
