#include "pdf/merge/merged_file.h"

#include <optional>

#include "pdf/merge/encrypted_output.h"
#include "pdf/merge/made_values.h"
#include "pdf/merge/merged_catalog.h"
#include "pdf/merge/merged_outline.h"
#include "pdf/merge/serialize_value.h"
#include "pdf/reader/pdf_lexer.h"
#include "pdf/syntax/pdf_syntax.h"
#include "platform/files.h"
#include "platform/output_file.h"

namespace quillet {
namespace {

PdfObject Catalog(std::int32_t outlineRoot, bool hasOutline) {
    PdfObject catalog = MakeDictionary({{"Type", MakeName("Catalog")}, {"Pages", MakeReference(2)}});
    if (hasOutline) {
        SetEntry(catalog, "Outlines", MakeReference(outlineRoot));
        SetEntry(catalog, "PageMode", MakeName("UseOutlines"));
    }
    return catalog;
}

PdfObject PageTreeRoot(const std::vector<std::int32_t>& kids) {
    PdfObject array;
    array.kind = PdfObjectKind::Array;
    array.items.reserve(kids.size());
    for (std::int32_t kid : kids) array.items.push_back(MakeReference(kid));
    return MakeDictionary({{"Type", MakeName("Pages")},
                           {"Kids", std::move(array)},
                           {"Count", MakeNumber(static_cast<double>(kids.size()))}});
}

// Appends one object and records the offset of its first digit.
void AppendObject(std::string& out, std::vector<std::int64_t>& offsets, std::int32_t number,
                  const PdfObject& body) {
    offsets.push_back(static_cast<std::int64_t>(out.size()));
    AppendObjectHeader(out, number);
    SerializeValue(out, body);
    out.append(kObjectEnd);
}

// What comes before and after the objects the merger wrote during the merge.
struct FileFrame {
    std::string head;  // header, catalog, page-tree root
    std::string tail;  // outline, cross-reference table, trailer
    bool sealed = true;  // false when the encryption of an object failed
};

// Objects 1 and 2 come first but depend on everything else, so they are
// built last, in front of the objects written during the merge.
// An object whose body the merger kept as text. Encrypted, when the file
// is, through its value.
bool AppendTextObject(std::string& out, std::vector<std::int64_t>& offsets, std::int32_t number,
                      std::string_view body, const OutputEncryption* encryption) {
    if (encryption) {
        PdfObject value;
        PdfLexer lexer(body.data(), body.size());
        if (!lexer.ReadObject(value) || !EncryptObjectValue(value, *encryption)) return false;
        AppendObject(out, offsets, number, value);
        return true;
    }
    offsets.push_back(static_cast<std::int64_t>(out.size()));
    AppendObjectHeader(out, number);
    out.append(body);
    out.append(kObjectEnd);
    return true;
}

// The items of the inputs' own outlines, numbered from `nestedStart`, kept
// as text until here; encrypted, when the file is, through their values.
bool AppendNestedOutline(std::string& out, std::vector<std::int64_t>& offsets, const PdfMerger& merger,
                         const OutlineObjects& outline, std::int32_t outlineRoot,
                         const OutputEncryption* encryption) {
    for (std::size_t j = 0; j < merger.bookmarks.size(); ++j) {
        const OutlineItems& items = merger.bookmarks[j].items;
        const std::int32_t first = outline.nestedStart[j];
        for (std::size_t k = 0; k < items.items.size(); ++k) {
            const std::int32_t number = first + static_cast<std::int32_t>(k);
            const std::string body =
                OutlineItemBody(items, k, first, outlineRoot + 1 + static_cast<std::int32_t>(j));
            if (!AppendTextObject(out, offsets, number, body, encryption)) return false;
        }
    }
    return true;
}

// Objects 1 and 2 come first but depend on everything else, so they are
// built last, in front of the objects written during the merge.
FileFrame BuildFrame(PdfMerger& merger, const OutputEncryption* encryption) {
    const std::int32_t n = merger.objects.ReservedCount();
    const std::size_t b = merger.bookmarks.size();
    const std::int32_t outlineRoot = n + OutputObjects::kFirstNumber;

    // After the copied objects: the outline (its root, the inputs' items,
    // the items of their own outlines), then what the features need.
    OutlineObjects outline = BuildOutline(merger.bookmarks, outlineRoot);
    std::vector<PdfObject>& outlineObjects = outline.objects;
    const std::int32_t featuresFirst =
        outlineRoot + static_cast<std::int32_t>(outlineObjects.size()) + outline.nestedCount;
    std::int32_t next = featuresFirst;
    PdfObject catalog = Catalog(outlineRoot, b > 0);
    std::vector<std::string> featureObjects;
    AppendFeatureEntries(catalog, merger.features, next, featureObjects);

    FileFrame frame;
    PdfObject pageTree = PageTreeRoot(merger.kids);
    std::string encryptEntries;
    if (encryption) {
        for (PdfObject* object : {&catalog, &pageTree})
            frame.sealed = frame.sealed && EncryptObjectValue(*object, *encryption);
        for (PdfObject& object : outlineObjects) frame.sealed = frame.sealed && EncryptObjectValue(object, *encryption);
        encryptEntries = EncryptTrailerEntries(next, *encryption);
    }
    frame.head = kPdfHeader;
    std::vector<std::int64_t> offsets;
    AppendObject(frame.head, offsets, 1, catalog);
    AppendObject(frame.head, offsets, 2, pageTree);

    std::vector<std::int64_t> tailOffsets;
    for (std::size_t k = 0; k < outlineObjects.size(); ++k)
        AppendObject(frame.tail, tailOffsets, outlineRoot + static_cast<std::int32_t>(k), outlineObjects[k]);
    frame.sealed = frame.sealed && AppendNestedOutline(frame.tail, tailOffsets, merger, outline, outlineRoot, encryption);
    for (std::size_t k = 0; k < featureObjects.size(); ++k) {
        const std::int32_t number = featuresFirst + static_cast<std::int32_t>(k);
        frame.sealed = frame.sealed && AppendTextObject(frame.tail, tailOffsets, number, featureObjects[k], encryption);
        std::string().swap(featureObjects[k]);
    }
    if (encryption) AppendObject(frame.tail, tailOffsets, next, EncryptDictionary(encryption->dictionary()));

    const std::int64_t headSize = static_cast<std::int64_t>(frame.head.size());
    const std::int64_t tailStart = headSize + merger.objects.ByteCount();
    offsets.reserve(offsets.size() + merger.objects.Offsets().size() + tailOffsets.size());
    for (std::int64_t offset : merger.objects.Offsets()) offsets.push_back(headSize + offset);
    for (std::int64_t offset : tailOffsets) offsets.push_back(tailStart + offset);
    AppendXrefAndTrailer(frame.tail, offsets, tailStart + static_cast<std::int64_t>(frame.tail.size()),
                         encryptEntries);
    return frame;
}

// A merge that carries restricted inputs is encrypted with their
// intersection; the objects written so far are encrypted now. False when
// that fails: the restriction is never dropped.
bool SealWhenRestricted(PdfMerger& merger, std::optional<OutputEncryption>& encryption) {
    if (!IsRestricted(merger.permissions)) return true;
    OutputEncryptionResult made = MakeOutputEncryption(merger.permissions);
    if (!made.encryption || !EncryptOutputObjects(merger.objects, *made.encryption)) return false;
    encryption = std::move(made.encryption);
    return true;
}

}  // namespace

std::string BuildMergedFile(PdfMerger& merger) {
    std::optional<OutputEncryption> encryption;
    if (!SealWhenRestricted(merger, encryption)) return {};
    FileFrame frame = BuildFrame(merger, encryption ? &*encryption : nullptr);
    if (!frame.sealed) return {};
    std::string file;
    file.reserve(frame.head.size() + static_cast<std::size_t>(merger.objects.ByteCount()) + frame.tail.size());
    file += frame.head;
    merger.objects.AppendTo(file);
    file += frame.tail;
    return file;
}

bool WriteMergedFile(PdfMerger& merger, OutputFile& output, const CancelToken& cancel) {
    if (merger.kids.empty()) return false;
    std::optional<OutputEncryption> encryption;
    if (!SealWhenRestricted(merger, encryption)) return false;
    FileFrame frame = BuildFrame(merger, encryption ? &*encryption : nullptr);
    if (merger.objects.Failed() || !frame.sealed) return false;  // part of the output never reached the disk
    // Written piece by piece: the objects are never gathered into one buffer,
    // and data of the inputs go from their files to the output in the kernel.
    std::vector<FilePiece> pieces;
    pieces.push_back(FilePiece{frame.head});
    for (const FilePiece& piece : merger.objects.Pieces()) pieces.push_back(piece);
    pieces.push_back(FilePiece{frame.tail});
    return output.Open() && output.Write(pieces, cancel);
}

bool WriteMergedFile(PdfMerger& merger, const std::u16string& path, const CancelToken& cancel) {
    if (merger.kids.empty()) return false;
    std::size_t slash = path.find_last_of(u'/');
    OutputFile output(slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash + 1));
    return WriteMergedFile(merger, output, cancel) && output.PublishReplacing(path);
}

}  // namespace quillet
