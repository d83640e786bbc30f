// Rebuilding a file whose cross-reference data cannot be read (no
// "startxref", a broken table or chain, a broken trailer): every object is
// taken from its newest definition in the file, the objects of object
// streams as well, and the trailer from the newest "trailer" dictionary or
// cross-reference stream; when neither leads to a catalog, the newest
// catalog is found by its /Type. An encrypted file's security opens from
// that trailer before the object streams are read.
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/reader/object_stream.h"
#include "pdf/reader/pdf_document.h"
#include "pdf/reader/pdf_lexer.h"

namespace quillet {

namespace {

const PdfObject* NameEntry(const PdfObject& object, std::string_view key) {
    const PdfObject* value = FindEntry(object, key);
    return value && value->kind == PdfObjectKind::Name ? value : nullptr;
}

bool HasType(const PdfObject& object, std::string_view type) {
    const PdfObject* value = NameEntry(object, "Type");
    return value && value->text == type;
}

bool IsNumber(const PdfObject* value) { return value && value->kind == PdfObjectKind::Number; }

// An encryption dictionary: a security handler's /Filter with the password
// entries (/O and /U) or the recipients of a certificate handler.
bool IsEncryptionDictionary(const PdfObject& object) {
    if (object.kind != PdfObjectKind::Dictionary || !NameEntry(object, "Filter")) return false;
    return (FindEntry(object, "O") && FindEntry(object, "U")) || FindEntry(object, "Recipients");
}

// What the byte scan found besides the objects themselves. Positions are
// offsets of object headers in the file: a later one is a newer definition.
struct ScanFindings {
    std::unordered_map<std::int32_t, std::uint64_t> position;  // of each number's newest definition
    std::vector<std::pair<std::uint64_t, std::int32_t>> objectStreams;
    bool haveXrefStream = false;
    std::uint64_t xrefStreamAt = 0;
    PdfObject xrefStreamDictionary;  // of the newest cross-reference stream
    bool encryption = false;
};

}  // namespace

PdfDocument::RebuildResult PdfDocument::RebuildDamaged() {
    xref_.clear();
    objectCache_.clear();
    objectStreamCache_.clear();
    trailer_ = PdfObject();

    // Incremental updates append new definitions, so the last readable one
    // of each number wins. The scan goes on after a stream's data, so that
    // an embedded file's objects are not taken for the file's own.
    ScanFindings found;
    std::map<std::int32_t, XrefEntry> entries;
    ScanReadableObjects(
        [&](std::int32_t number) {
            return entries.contains(number) || entries.size() < static_cast<std::size_t>(kMaxObjectCount);
        },
        [&](std::uint64_t start, std::int32_t number, std::int32_t generation, PdfObject& object) -> std::uint64_t {
            entries.insert_or_assign(number, XrefEntry::InFile(static_cast<std::int64_t>(start), generation));
            found.position[number] = start;
            if (IsEncryptionDictionary(object)) found.encryption = true;
            if (object.kind != PdfObjectKind::Stream) return 0;
            if (HasType(object, "XRef")) {
                found.haveXrefStream = true;
                found.xrefStreamAt = start;
                found.xrefStreamDictionary = PdfObject();
                found.xrefStreamDictionary.kind = PdfObjectKind::Dictionary;
                found.xrefStreamDictionary.entries = std::move(object.entries);
            } else if (IsNumber(FindEntry(object, "N")) && IsNumber(FindEntry(object, "First"))) {
                found.objectStreams.emplace_back(start, number);
            }
            return object.streamData.IsInFile() ? object.streamData.FileOffset() + object.streamData.size() : 0;
        });
    if (entries.empty()) return RebuildResult::Failed;
    xref_ = std::move(entries);

    // The newest trailer: the last "trailer" keyword whose dictionary reads,
    // or the newest cross-reference stream when that comes later. It is found
    // from the file's bytes alone, before the object streams are read, since
    // an encrypted file's containers decrypt only once its /Encrypt is open.
    std::uint64_t trailerAt = 0;
    std::uint64_t trailerParsed = 0;
    bool haveTrailer = false;
    std::size_t from = std::string_view::npos;
    for (int tries = 0; tries < kMaxTrailerCandidates; ++tries) {
        const std::size_t keyword = bytes_.rfind("trailer", from);
        if (keyword == std::string_view::npos) break;
        PdfLexer lexer(bytes_.data() + keyword + 7, bytes_.size() - keyword - 7);
        PdfObject dictionary;
        const bool read = lexer.ReadObject(dictionary) && dictionary.kind == PdfObjectKind::Dictionary;
        trailerParsed += lexer.pos;
        if (read) {
            trailer_ = std::move(dictionary);
            trailerAt = keyword;
            haveTrailer = true;
            break;
        }
        if (keyword == 0) break;
        from = keyword - 1;
    }
    if (found.haveXrefStream && (!haveTrailer || found.xrefStreamAt > trailerAt))
        trailer_ = std::move(found.xrefStreamDictionary);

    // An encrypted file opens its security here, with the objects the scan
    // found, so that the containers below are read decrypted. Caches are
    // emptied by OpenSecurity: what it resolved was read in the clear.
    if (FindEntry(trailer_, "Encrypt") && !OpenSecurity()) {
        xref_.clear();
        trailer_ = PdfObject();
        return RebuildResult::Encrypted;
    }

    // Objects inside object streams count from their stream's position: a
    // plain definition after the stream is newer, one before it older.
    for (const auto& [at, container] : found.objectStreams) {
        if (found.position[container] != at) continue;  // redefined later
        const PdfObject& stream = ResolveObjectRef(container);
        if (stream.kind != PdfObjectKind::Stream) continue;
        DecodedObjectStream& decoded = DecodedStreamFor(container, stream);
        if (decoded.data.empty()) continue;
        if (!decoded.headerParsed)
            ParseObjectStreamHeader(decoded, ToInt32(FindEntry(stream, "N")->number),
                                    ToInt64(FindEntry(stream, "First")->number));
        for (std::size_t i = 0; i < decoded.objectNumbers.size(); ++i) {
            const std::int32_t member = decoded.objectNumbers[i];
            if (member <= 0 || member == container) continue;
            auto known = found.position.find(member);
            if (known != found.position.end() && known->second > at) continue;
            if (known == found.position.end() && xref_.size() >= static_cast<std::size_t>(kMaxObjectCount)) break;
            xref_.insert_or_assign(member, XrefEntry::InObjectStream(container, static_cast<std::int32_t>(i)));
            found.position[member] = at;
        }
    }
    // Charged here, where the trailer search used to run, so that the object
    // streams of a file in the clear meet the parse budget as before.
    parsedBytes_ += trailerParsed;
    encryptionSeen_ = found.encryption;

    // A trailer whose /Root does not lead to a catalog with pages (or none at
    // all) gets the newest object typed as the catalog.
    const PdfObject* root = FindEntry(trailer_, "Root");
    const PdfObject* catalog = root ? &DereferenceRef(*root, 1) : nullptr;
    if (!catalog || catalog->kind != PdfObjectKind::Dictionary || !FindEntry(*catalog, "Pages")) {
        std::int32_t newest = 0;
        std::uint64_t newestAt = 0;
        for (const auto& [candidate, entry] : xref_) {
            if (!ResolvesToType(candidate, "Catalog")) continue;
            const std::uint64_t at = found.position[candidate];
            if (newest == 0 || at >= newestAt) {
                newest = candidate;
                newestAt = at;
            }
        }
        if (newest > 0) {
            if (trailer_.kind != PdfObjectKind::Dictionary) {
                trailer_ = PdfObject();
                trailer_.kind = PdfObjectKind::Dictionary;
            }
            SetEntry(trailer_, "Root", MakeReference(newest));
        }
    }
    return RebuildResult::Rebuilt;
}

}  // namespace quillet
