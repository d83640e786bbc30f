// Cross-reference streams: "W", "Index" and "Size", and the decoding that
// tries several predictors and column counts and keeps the one whose entries
// point at real object headers.
#include <algorithm>
#include <limits>
#include <vector>

#include "pdf/reader/header_probe.h"
#include "pdf/reader/inflate.h"
#include "pdf/reader/pdf_document.h"
#include "pdf/reader/predictor.h"

namespace quillet {

namespace {

struct RowLayout {
    std::int64_t w0 = 0, w1 = 0, w2 = 0;
    std::uint64_t Width() const { return static_cast<std::uint64_t>(w0 + w1 + w2); }
};

struct XrefRow {
    std::uint64_t type = 0, field2 = 0, field3 = 0;
};

// A big-endian unsigned field; one wider than 8 bytes keeps its last 8 bytes.
std::uint64_t ReadField(const unsigned char* p, std::int64_t width) {
    std::uint64_t value = 0;
    for (std::int64_t i = 0; i < width; ++i) value = (value << 8) | p[i];
    return value;
}

XrefRow ReadRow(std::string_view data, std::uint64_t at, const RowLayout& layout) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + at;
    XrefRow row;
    row.type = layout.w0 == 0 ? 1 : ReadField(p, layout.w0);
    row.field2 = ReadField(p + layout.w0, layout.w1);
    row.field3 = ReadField(p + layout.w0 + layout.w1, layout.w2);
    return row;
}

// Calls `visit(objectNumber, row)` for the rows the data holds, across the
// subsections with one running offset; stops at the first row that would
// pass the end, and after kMaxObjectCount rows.
template <class Visit>
void ForEachRow(std::string_view data, const RowLayout& layout,
                const std::vector<XrefSubsection>& subsections, Visit visit) {
    const std::uint64_t width = layout.Width();
    std::uint64_t at = 0;
    std::int64_t rows = 0;
    for (const XrefSubsection& sub : subsections) {
        for (std::int64_t j = 0; j < sub.count; ++j) {
            if (width > data.size() - at || rows++ >= kMaxObjectCount) return;
            visit(static_cast<std::int64_t>(sub.first) + j, ReadRow(data, at, layout));
            at += width;
        }
    }
}

// The rows the subsections declare, as many as are ever read.
std::uint64_t DeclaredRows(const std::vector<XrefSubsection>& subsections) {
    std::uint64_t rows = 0;
    for (const XrefSubsection& sub : subsections)
        if (sub.count > 0) rows += static_cast<std::uint64_t>(sub.count);
    return rows < static_cast<std::uint64_t>(kMaxObjectCount) ? rows : static_cast<std::uint64_t>(kMaxObjectCount);
}

// True when the data holds every row the subsections declare.
bool HoldsAllRows(std::string_view data, const RowLayout& layout,
                  const std::vector<XrefSubsection>& subsections) {
    unsigned __int128 rows = 0;
    for (const XrefSubsection& sub : subsections)
        if (sub.count > 0) rows += static_cast<unsigned>(sub.count);
    return rows * layout.Width() <= data.size();
}

// What a candidate's rows can be checked against: the file, the position
// of its header (offsets of files with bytes before "%PDF-" may count from
// there, as ObjectOffset allows) and the highest object number the stream
// may name (its /Size, or a higher number its subsections list).
struct RowCheck {
    std::string_view file;
    std::uint64_t headerOffset = 0;
    std::uint64_t objectLimit = 0;
};

// Whether an in-file row points at an object header, as written or shifted
// by the header's position.
bool PointsAtHeader(std::uint64_t offset, const RowCheck& check, ObjectHeaderProbe& probe) {
    auto at = [&](std::uint64_t candidate) {
        return check.file.size() >= 4 && candidate <= check.file.size() - 4 && probe.Matches(candidate);
    };
    if (offset > INT64_MAX) return false;
    return at(offset) || (check.headerOffset > 0 && offset <= INT64_MAX - check.headerOffset &&
                          at(offset + check.headerOffset));
}

// -1 when rows are missing; else the share of rows that look right, in
// thousandths (0 when no row can be judged): in-file rows that point at an
// object header, rows in an object stream whose stream number is a
// possible object number, and no row of a type that does not exist. A
// wrong predictor shifts or mangles the fields, which these tests catch
// also in a stream (a hybrid file's, say) that lists only objects inside
// object streams.
int ScoreCandidate(std::string_view decoded, const RowLayout& layout,
                   const std::vector<XrefSubsection>& subsections, const RowCheck& check,
                   ObjectHeaderProbe& probe) {
    if (decoded.empty() || !HoldsAllRows(decoded, layout, subsections)) return -1;
    std::uint64_t counted = 0;
    std::uint64_t hits = 0;
    ForEachRow(decoded, layout, subsections, [&](std::int64_t, const XrefRow& row) {
        if (row.type == 0) return;
        ++counted;
        if (row.type == 1)
            hits += PointsAtHeader(row.field2, check, probe) ? 1 : 0;
        else if (row.type == 2)
            hits += row.field2 > 0 && row.field2 < check.objectLimit ? 1 : 0;
    });
    if (counted == 0) return 0;
    return static_cast<int>(static_cast<double>(hits) * 1000.0 / static_cast<double>(counted));
}

// One past the highest object number the stream may name: its /Size, or
// one past the highest number its subsections list when that is more.
std::uint64_t ObjectLimit(std::int64_t size, const std::vector<XrefSubsection>& subsections) {
    std::int64_t limit = size > 0 ? size : 0;
    for (const XrefSubsection& sub : subsections)
        if (sub.count > 0) limit = std::max(limit, static_cast<std::int64_t>(sub.first) + sub.count);
    return static_cast<std::uint64_t>(limit);
}

std::int32_t ClampToInt32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string PdfDocument::DecodeXrefStream(const PdfObject& stream, std::int64_t w0, std::int64_t w1,
                                          std::int64_t w2,
                                          const std::vector<XrefSubsection>& subsections) {
    const PdfObject* size = FindEntry(stream, "Size");
    const RowCheck check{bytes_, headerOffset_, ObjectLimit(size ? ToInt64(size->number) : 0, subsections)};
    const RowLayout layout{w0, w1, w2};
    const std::int64_t width = w0 + w1 + w2;
    if (width <= 0) return {};
    const DecodeParms parms = ReadDecodeParms(stream);
    const std::int64_t declaredColumns = parms.columns >= 1 ? parms.columns : width;

    std::string inflated;
    std::string_view data = stream.streamData;
    if (HasFlateFilter(stream)) {
        inflated = InflateData(stream);
        data = inflated;
    }
    if (data.empty()) return {};

    std::vector<std::int32_t> predictors{parms.predictor};
    for (std::int32_t candidate : PredictorCandidates)
        if (candidate != parms.predictor) predictors.push_back(candidate);
    std::vector<std::int64_t> columns{declaredColumns};
    if (width != declaredColumns) columns.push_back(width);

    // Only the best candidate's settings are kept while searching; its bytes
    // are decoded once more at the end, so at most one candidate's output is
    // held besides the data.
    // A perfect score can only be matched by later candidates, never beaten,
    // so they are scored only for the debug lines, and then not charged to
    // the document's budget of rows.
    ObjectHeaderProbe probe(bytes_);
    const std::uint64_t rows = DeclaredRows(subsections);
    int best = -1;
    std::int32_t chosen = parms.predictor;
    std::int64_t chosenColumns = declaredColumns;
    for (std::int64_t cols : columns) {
        for (std::int32_t predictor : predictors) {
            if (best >= 1000 && !log_->Debug()) break;
            const std::string decoded = ApplyPredictor(data, predictor, parms.colors, parms.bitsPerComponent, cols);
            const bool charged = best >= 1000 || ChargeXrefRows(rows);
            const int score = charged ? ScoreCandidate(decoded, layout, subsections, check, probe) : -1;
            log_->LogDebug(u"[dbg] xref候选: Predictor=%d Columns=%d 解压=%d字节 得分=%d\n",
                     {predictor, cols, ClampToInt32(static_cast<std::int64_t>(decoded.size())), score});
            if (score > best) {
                best = score;
                chosen = predictor;
                chosenColumns = cols;
            }
        }
        if (best >= 1000) break;
    }
    log_->LogDebug(u"[dbg] xref选用 Predictor=%d（声明=%d, 声明Columns=%d, 行宽=%d）得分=%d\n",
             {chosen, parms.predictor, declaredColumns, width, best});
    if (best < 0) return {};
    return ApplyPredictor(data, chosen, parms.colors, parms.bitsPerComponent, chosenColumns);
}

// The cross-reference stream at `offset`; its dictionary becomes the
// section's trailer.
bool PdfDocument::ReadXrefStream(std::int64_t offset, std::map<std::int32_t, XrefEntry>& map,
                                 PdfObject& sectionTrailer) {
    PdfObject stream;
    if (!ReadObjectAt(offset, stream) || stream.kind != PdfObjectKind::Stream) return false;
    const PdfObject* w = FindEntry(stream, "W");
    const PdfObject* size = FindEntry(stream, "Size");
    if (!w || w->kind != PdfObjectKind::Array || w->items.size() < 3 || !size) return false;
    // Kinds are not tested: a value of another kind reads as 0.
    const std::int64_t w0 = ToInt32(w->items[0].number);
    const std::int64_t w1 = ToInt32(w->items[1].number);
    const std::int64_t w2 = ToInt32(w->items[2].number);
    // A negative width would put a field before its row.
    if (w0 < 0 || w1 < 0 || w2 < 0 || w0 + w1 + w2 <= 0) return false;

    std::vector<XrefSubsection> subsections;
    const PdfObject* index = FindEntry(stream, "Index");
    if (index && index->kind == PdfObjectKind::Array && index->items.size() >= 2) {
        for (std::size_t i = 0; i + 1 < index->items.size(); i += 2)
            subsections.push_back({ToInt32(index->items[i].number), ToInt32(index->items[i + 1].number)});
    } else {
        subsections.push_back({0, ToInt32(size->number)});
    }

    const std::string decoded = DecodeXrefStream(stream, w0, w1, w2, subsections);
    if (decoded.empty() || !ChargeXrefRows(DeclaredRows(subsections))) return false;
    ForEachRow(decoded, RowLayout{w0, w1, w2}, subsections, [&](std::int64_t number, const XrefRow& row) {
        if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
            return;
        if ((row.type != 1 && row.type != 2) || map.size() >= static_cast<std::size_t>(kMaxObjectCount)) return;
        const auto field2 = static_cast<std::int64_t>(row.field2);
        const auto field3 = static_cast<std::int32_t>(row.field3);
        AddXrefEntry(map, static_cast<std::int32_t>(number),
                     row.type == 1 ? XrefEntry::InFile(field2, field3) : XrefEntry::InObjectStream(field2, field3));
    });
    sectionTrailer = PdfObject();
    sectionTrailer.kind = PdfObjectKind::Dictionary;
    sectionTrailer.entries = std::move(stream.entries);
    return true;
}

}  // namespace quillet
