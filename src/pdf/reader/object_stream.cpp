// Objects stored inside object streams, and the decoding of such streams
// (with predictor recovery when the header does not read).
#include "pdf/reader/object_stream.h"

#include "pdf/reader/inflate.h"
#include "pdf/reader/pdf_lexer.h"
#include "pdf/reader/predictor.h"

namespace quillet {

namespace {

// "N" or "First" truncated to 32 bits for the diagnostics line; -1 when
// absent or not a Number.
std::int32_t LoggedValue(const PdfObject* value) {
    return value && value->kind == PdfObjectKind::Number ? ToInt32(value->number) : -1;
}

}  // namespace

// Scores how well decoded bytes read as an object stream: the number of leading header pairs that
// parse and whose offset lands inside the data after `first`. A result equal to n means the whole
// header is usable; DecodeObjectStream compares decodings by this count.
std::int32_t CountObjectStreamPairs(std::string_view data, std::int32_t n, std::int64_t first) {
    if (data.empty() || n <= 0 || first <= 0 || static_cast<std::uint64_t>(first) > data.size()) return 0;
    // The lexer sees only the bytes before `first`, so digits of the objects themselves cannot
    // pass for header pairs.
    PdfLexer lexer(data.data(), static_cast<std::uint64_t>(first));
    const std::int64_t room = static_cast<std::int64_t>(data.size()) - first;
    std::int32_t count = 0;
    while (count < n) {
        double number = 0.0;
        double offset = 0.0;
        if (!lexer.ReadNumber(number) || !lexer.ReadNumber(offset)) break;
        const std::int64_t at = ToInt64(offset);
        // With 100 bytes of data and first = 20, room is 80: offset 79 still counts, 80 ends the
        // count.
        if (at < 0 || at >= room) break;
        ++count;
    }
    return count;
}

void ParseObjectStreamHeader(DecodedObjectStream& stream, std::int32_t n, std::int64_t first) {
    // Set before any check, so a header that fails is not parsed again at the next lookup in the
    // same stream.
    stream.headerParsed = true;
    stream.offsets.clear();
    stream.objectNumbers.clear();
    stream.headerFailed = false;
    if (first < 0 || static_cast<std::uint64_t>(first) > stream.data.size()) return;
    PdfLexer lexer(stream.data.data(), static_cast<std::uint64_t>(first));
    // The count comes from the file, hence the cap; a negative n simply gives no passes.
    const std::int64_t pairs = n < kMaxObjectCount ? n : kMaxObjectCount;
    for (std::int64_t i = 0; i < pairs; ++i) {
        double number = 0.0;
        double offset = 0.0;
        if (!lexer.ReadNumber(number) || !lexer.ReadNumber(offset)) {
            // The pairs read so far stay in both lists, so objects listed before the break can
            // still be looked up.
            stream.headerFailed = true;
            return;
        }
        stream.objectNumbers.push_back(ToInt32(number));
        stream.offsets.push_back(ToInt64(offset));
    }
}

// The dictionary of "DecodeParms" (else "DP"): itself, the first item of an
// array, or what a reference in either place leads to.
const PdfObject* PdfDocument::DecodeParmsDictionary(const PdfObject& stream) {
    const PdfObject* value = FindEntry(stream, "DecodeParms");
    if (!value) value = FindEntry(stream, "DP");
    if (!value) return nullptr;
    if (value->kind == PdfObjectKind::Array) {
        if (value->items.empty()) return nullptr;
        value = &value->items.front();
    }
    if (value->kind == PdfObjectKind::Reference)
        value = &DereferenceRef(ResolveObjectRef(value->refNum), 1);
    return value->kind == PdfObjectKind::Dictionary ? value : nullptr;
}

std::string PdfDocument::DecodeStreamData(const PdfObject& stream) {
    DecodeParms parms;
    // Holds when there is no parameter dictionary at all; otherwise ReadDecodeParmsFrom works on
    // top of it.
    parms.columns = 1;
    if (const PdfObject* dict = DecodeParmsDictionary(stream)) ReadDecodeParmsFrom(*dict, parms);
    if (!HasFlateFilter(stream))
        return ApplyPredictor(stream.streamData, parms.predictor, parms.colors, parms.bitsPerComponent,
                              parms.columns);
    std::string inflated = InflateData(stream);
    if (inflated.empty()) return {};
    return ApplyPredictor(inflated, parms.predictor, parms.colors, parms.bitsPerComponent, parms.columns);
}

// Decodes with the declared predictor first, and only if fewer than N header pairs read that way
// tries the other predictors, keeping the decoding that yields the most pairs.
std::string PdfDocument::DecodeObjectStream(const PdfObject& stream) {
    std::string result = DecodeStreamData(stream);
    const PdfObject* nValue = FindEntry(stream, "N");
    const PdfObject* firstValue = FindEntry(stream, "First");
    if (!nValue || nValue->kind != PdfObjectKind::Number || !firstValue ||
        firstValue->kind != PdfObjectKind::Number)
        return result;
    const std::int32_t n = ToInt32(nValue->number);
    const std::int64_t first = ToInt64(firstValue->number);
    std::int32_t best = CountObjectStreamPairs(result, n, first);
    // Also leaves at once for n of zero or less, since the count is then 0.
    if (best >= n) return result;

    const DecodeParms parms = ReadDecodeParms(stream);
    // The first result already went through the declared predictor, so the candidates need the
    // plain inflated bytes again. This second inflation is charged to the decode budget as well.
    const std::string raw = HasFlateFilter(stream) ? InflateData(stream) : std::string(stream.streamData.View());
    if (raw.empty()) return result;
    for (std::int32_t candidate : PredictorCandidates) {
        if (candidate != 1 && parms.columns <= 0) continue;
        std::string decoded = ApplyPredictor(raw, candidate, parms.colors, parms.bitsPerComponent, parms.columns);
        const std::int32_t count = CountObjectStreamPairs(decoded, n, first);
        // A tie keeps the earlier decoding, the declared one first. With n = 10 and 3 pairs so
        // far, a candidate with 3 changes nothing, while one with 10 wins and ends the loop.
        if (count > best) {
            best = count;
            result = std::move(decoded);
        }
        if (best >= n) break;
    }
    return result;
}

DecodedObjectStream& PdfDocument::DecodedStreamFor(std::int32_t containerNumber, const PdfObject& container) {
    auto found = objectStreamCache_.find(containerNumber);
    if (found != objectStreamCache_.end()) return found->second;
    DecodedObjectStream decoded;
    decoded.data = DecodeObjectStream(container);
    // Decoding can resolve references, so no iterator into the cache is kept across it and the key
    // is looked up afresh here. An empty result is stored too, which spares a failed stream
    // repeated decoding.
    return objectStreamCache_.insert_or_assign(containerNumber, std::move(decoded)).first->second;
}

// The object at index entry.index of object stream entry.stream. The header pairs'
// object numbers are not compared with the requested one.
void PdfDocument::ResolveInObjectStream(std::int32_t objectNumber, const XrefEntry& entry,
                                        PdfObject& result) {
    // Cleared first, so that each early return below leaves a default object rather than the
    // caller's old value.
    result = PdfObject();
    const auto containerNumber = static_cast<std::int32_t>(entry.stream);
    const PdfObject& container = ResolveObjectRef(containerNumber);
    if (container.kind != PdfObjectKind::Stream) return;
    DecodedObjectStream& decoded = DecodedStreamFor(containerNumber, container);
    const PdfObject* nValue = FindEntry(container, "N");
    const PdfObject* firstValue = FindEntry(container, "First");
    log_->LogDebug(u"[dbg] obj%d -> ObjStm%d idx%d: stmType=%d raw=%d N=%d First=%d\n",
             {objectNumber, containerNumber, entry.index, static_cast<std::int32_t>(container.kind),
              static_cast<std::int32_t>(decoded.data.size()), LoggedValue(nValue), LoggedValue(firstValue)});
    if (!nValue || !firstValue || decoded.data.empty()) return;
    const std::int32_t n = nValue->kind == PdfObjectKind::Number ? ToInt32(nValue->number) : 0;
    const std::int64_t first = firstValue->kind == PdfObjectKind::Number ? ToInt64(firstValue->number) : 0;
    if (first < 0 || static_cast<std::uint64_t>(first) > decoded.data.size()) return;
    if (entry.index < 0 || entry.index >= n) return;
    // Parsed on the first lookup that gets this far; later ones reuse the cached offsets.
    if (!decoded.headerParsed) ParseObjectStreamHeader(decoded, n, first);
    // The list can be shorter than n, when the header broke off or the cap cut it.
    if (static_cast<std::size_t>(entry.index) >= decoded.offsets.size()) return;
    const std::int64_t offset = decoded.offsets[static_cast<std::size_t>(entry.index)];
    const std::int64_t room = static_cast<std::int64_t>(decoded.data.size()) - first;
    // Offsets count from `first` and may be negative as long as the sum stays inside the data.
    // With 100 bytes and first = 20, -20 leads to byte 0 and 79 to byte 99, while 80 is refused.
    if (offset < -first || offset >= room) return;
    if (!ParseBudgetLeft()) return;
    const auto at = static_cast<std::uint64_t>(first + offset);
    PdfLexer lexer(decoded.data.data() + at, decoded.data.size() - at);
    // A failed read may have filled part of the value, so it is reset; the damage and the bytes
    // passed over are still counted below.
    if (!lexer.ReadObject(result)) result = PdfObject();
    readDamage_ += lexer.damage;
    parsedBytes_ += lexer.pos;
    return;
}

}  // namespace quillet
