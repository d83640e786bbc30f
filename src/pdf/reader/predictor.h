#pragma once
// Undoing the TIFF and PNG predictors of Flate-encoded data, and the
// decode parameters that declare them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pdf/reader/pdf_object.h"

namespace quillet {

// Predictors tried, in this order, when the declared one does not decode.
inline constexpr std::array<std::int32_t, 7> PredictorCandidates = {1, 15, 12, 11, 13, 14, 2};

struct DecodeParms {
    std::int32_t predictor = 1;
    std::int32_t colors = 1;
    std::int32_t bitsPerComponent = 8;
    std::int32_t columns = 0;  // 0: not declared
};

// "DecodeParms" (else "DP") when it is a dictionary itself; references and
// arrays are not followed here. Missing values keep the defaults above.
DecodeParms ReadDecodeParms(const PdfObject& stream);
// Overrides the fields of `parms` with the Number entries of `dict`.
void ReadDecodeParmsFrom(const PdfObject& dict, DecodeParms& parms);

// Predictor 2 (TIFF), 10 to 14 (one PNG filter for every row, no tag bytes)
// or 15 (a PNG filter-type byte before each row); any other value returns the
// data unchanged. Sizes are computed in 64 bits, so no value overflows.
std::string ApplyPredictor(std::string_view data, std::int64_t predictor, std::int64_t colors,
                           std::int64_t bitsPerComponent, std::int64_t columns);

// Undoes PNG filter `type` (1 Sub, 2 Up, 3 Average, 4 Paeth; others: none) on
// `row` in place against the unfiltered `prior` row (missing bytes are 0).
void UnfilterPngRow(std::span<std::uint8_t> row, std::span<const std::uint8_t> prior, int type,
                    std::uint64_t bytesPerPixel);

}  // namespace quillet
