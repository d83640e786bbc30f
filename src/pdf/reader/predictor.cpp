/*
 * Reads predictor settings from a stream's dictionary and reverses the prediction on the decoded
 * bytes. ApplyPredictor turns the settings into pixel and row sizes, then works from the first row
 * down, because UnfilterPngRow needs the row above already restored. An incomplete last row stays
 * as stored for predictors 2 and 10 to 14, and is dropped for 15.
 */
#include "pdf/reader/predictor.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace quillet {

void ReadDecodeParmsFrom(const PdfObject& dict, DecodeParms& parms) {
    auto read = [&dict](std::string_view key, std::int32_t& field) {
        // A missing or non-Number entry leaves the field alone, so values already in `parms`
        // survive.
        const PdfObject* value = FindEntry(dict, key);
        if (value && value->kind == PdfObjectKind::Number) field = ToInt32(value->number);
    };
    read("Predictor", parms.predictor);
    read("Columns", parms.columns);
    read("Colors", parms.colors);
    read("BitsPerComponent", parms.bitsPerComponent);
}

DecodeParms ReadDecodeParms(const PdfObject& stream) {
    DecodeParms parms;
    const PdfObject* value = FindEntry(stream, "DecodeParms");
    // Only an absent "DecodeParms" leads here; one of another kind still hides "DP" and yields the
    // defaults.
    if (!value) value = FindEntry(stream, "DP");
    if (value && value->kind == PdfObjectKind::Dictionary) ReadDecodeParmsFrom(*value, parms);
    return parms;
}

void UnfilterPngRow(std::span<std::uint8_t> row, std::span<const std::uint8_t> prior, int type,
                    std::uint64_t bytesPerPixel) {
    const std::uint64_t b = bytesPerPixel < 1 ? 1 : bytesPerPixel;
    auto up = [&prior](std::uint64_t i) -> int { return i < prior.size() ? prior[i] : 0; };
    // Must run in ascending order: `left` reads bytes this loop has already restored.
    for (std::uint64_t i = 0; i < row.size(); ++i) {
        const int left = i >= b ? row[i - b] : 0;
        int add = 0;
        switch (type) {
        case 1: add = left; break;
        case 2: add = up(i); break;
        case 3: add = (left + up(i)) / 2; break;
        case 4: {
            const int above = up(i);
            const int upLeft = i >= b ? up(i - b) : 0;
            // Paeth takes the neighbour closest to p, ties going to left, then above. With left
            // 10, above 20 and upLeft 12, p is 18 and the distances are 8, 2 and 6, so above is
            // added.
            const int p = left + above - upLeft;
            const int pa = std::abs(p - left);
            const int pb = std::abs(p - above);
            const int pc = std::abs(p - upLeft);
            add = (pa <= pb && pa <= pc) ? left : (pb <= pc ? above : upLeft);
            break;
        }
        default: return;
        }
        // The sum wraps modulo 256: 250 plus 10 gives 4.
        row[i] = static_cast<std::uint8_t>(row[i] + add);
    }
}

namespace {

std::span<std::uint8_t> Bytes(std::string& s, std::uint64_t at, std::uint64_t n) {
    return {reinterpret_cast<std::uint8_t*>(s.data()) + at, static_cast<std::size_t>(n)};
}

}  // namespace

std::string ApplyPredictor(std::string_view data, std::int64_t predictor, std::int64_t colors,
                           std::int64_t bitsPerComponent, std::int64_t columns) {
    if (data.empty()) return std::string(data);
    // Saturating products: absurd values give rows longer than any data.
    constexpr std::uint64_t kHuge = UINT64_MAX / 4;
    // Capping at a quarter of the range leaves room for the + 7 and + 1 added to these products
    // below.
    auto times = [](std::uint64_t x, std::uint64_t y) {
        std::uint64_t r = 0;
        return __builtin_mul_overflow(x, y, &r) || r > kHuge ? kHuge : r;
    };
    const std::uint64_t bitsPerPixel = times(static_cast<std::uint64_t>(colors < 1 ? 1 : colors),
                                             static_cast<std::uint64_t>(bitsPerComponent < 1 ? 8 : bitsPerComponent));
    // Rounded up to whole bytes, so pixels under 8 bits use a distance of 1. Three 8-bit colors
    // and 5 columns give 3 bytes per pixel and 15 per row.
    const std::uint64_t bytesPerPixel = (bitsPerPixel + 7) / 8;
    const std::uint64_t rowBytes = (times(bitsPerPixel, static_cast<std::uint64_t>(columns < 1 ? 1 : columns)) + 7) / 8;
    const std::uint64_t size = data.size();

    if (predictor == 2) {
        std::string out(data);
        // `row` advances only after a full row fitted, so size - row cannot wrap; rowBytes is at
        // least 1, so the loop ends.
        for (std::uint64_t row = 0; rowBytes <= size - row; row += rowBytes)
            for (std::uint64_t i = bytesPerPixel; i < rowBytes; ++i)
                out[row + i] = static_cast<char>(out[row + i] + out[row + i - bytesPerPixel]);
        return out;
    }
    if (predictor >= 10 && predictor <= 14) {
        std::string out(data);
        // Maps 10 to 14 onto filter types 0 to 4, so 12 is Up.
        const int type = static_cast<int>(predictor - 10);
        std::span<const std::uint8_t> prior;
        for (std::uint64_t row = 0; rowBytes <= size - row; row += rowBytes) {
            std::span<std::uint8_t> current = Bytes(out, row, rowBytes);
            UnfilterPngRow(current, prior, type, bytesPerPixel);
            prior = current;
        }
        return out;
    }
    if (predictor == 15) {
        // Each stored row has its filter byte in front. With rowBytes 15 and 50 input bytes, the
        // stride is 16, giving 3 rows, 45 output bytes and 2 unused input bytes.
        const std::uint64_t stride = rowBytes + 1;
        const std::uint64_t rows = size / stride;
        std::string out(static_cast<std::size_t>(rows * rowBytes), '\0');
        std::span<const std::uint8_t> prior;
        for (std::uint64_t r = 0; r < rows; ++r) {
            const std::uint64_t from = r * stride;
            std::memcpy(out.data() + r * rowBytes, data.data() + from + 1, static_cast<std::size_t>(rowBytes));
            std::span<std::uint8_t> current = Bytes(out, r * rowBytes, rowBytes);
            UnfilterPngRow(current, prior, static_cast<unsigned char>(data[from]), bytesPerPixel);
            prior = current;
        }
        return out;
    }
    return std::string(data);
}

}  // namespace quillet
