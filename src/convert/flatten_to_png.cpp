/*
 * Gets Flate image data by two routes that both end in TakeImageData: one encodes decoded pixels
 * as a PNG in memory and extracts its data, the other extracts it from a source PNG. Both clear
 * `out` first, so it stays empty on failure.
 */
#include "convert/flatten_to_png.h"

#include "platform/image/image_decoder.h"
#include "platform/image/png_chunks.h"
#include "platform/image/png_writer.h"

namespace quillet {
namespace {

// Rows are given back in groups, each a few pages of a wide image.
constexpr int kRowsPerRelease = 64;

// Checks before it moves anything, so a refusal leaves both arguments as they were; the upper
// limit keeps the casts to int in range.
bool TakeImageData(PngImageData& png, FlatImageData& out) {
    const int colours = FlateColours(png);
    if (colours == 0 || png.width == 0 || png.height == 0 || png.width > 0x7FFFFFFF || png.height > 0x7FFFFFFF) {
        return false;
    }
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.components = colours;
    out.data = std::move(png.data);
    return true;
}

}  // namespace

bool FlattenToPngData(DecodedImage& image, FlatImageData& out) {
    out = FlatImageData{};
    if (image.IsNull() || image.Width() <= 0 || image.Height() <= 0) return false;
    std::string file;
    const bool grey = image.IsGrey();
    auto rows = [&image, grey](int y, std::uint8_t* row) {
        // At row 64, rows 0 to 63 are already handed over and can go; this relies on rows being
        // requested from the top down.
        if (y % kRowsPerRelease == 0) image.ReleaseRowsAbove(y);
        if (grey) {
            image.WhiteGreyRow(y, row);
        } else {
            image.WhiteRgbRow(y, row);
        }
    };
    const bool written = WritePng(image.Width(), image.Height(), grey ? 1 : 3, rows, file);
    image.Reset();
    if (!written) return false;
    PngImageData png;
    if (!CollectPngImageData(file, png)) return false;
    return TakeImageData(png, out);
}

bool ReuseSourcePngData(std::string_view fileBytes, FlatImageData& out) {
    out = FlatImageData{};
    PngImageData png;
    if (!CollectPngImageData(fileBytes, png) || !png.wellFormed || png.transparency) return false;
    if (png.compression != 0 || png.filterMethod != 0) return false;
    // Counts four bytes a pixel whatever the colours, so 1000 x 1000 counts as 4,000,000, before
    // CheckPngRows inflates anything.
    if (std::uint64_t{png.width} * png.height * 4 > DecodeAllocationLimit()) return false;
    const int colours = FlateColours(png);
    if (colours == 0 || !CheckPngRows(png.data, png.width, png.height, colours)) return false;
    return TakeImageData(png, out);
}

}  // namespace quillet
