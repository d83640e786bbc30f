#pragma once
// Walking the chunks of a PNG file and collecting its compressed image data.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillet {

struct PngImageData {
    bool headerSeen = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitDepth = 0;
    std::uint32_t colourType = 0;
    std::uint32_t compression = 0;
    std::uint32_t filterMethod = 0;
    std::uint32_t interlace = 0;
    bool transparency = false;    // a tRNS chunk is present
    bool wellFormed = false;      // IHDR first, IDAT chunks in one run, IEND at the end,
                                  // every checksum right
    std::string data;             // the IDAT chunks' data, concatenated
};

// Walks `png` from the signature to IEND. Returns false when the file is not
// a PNG (under 33 bytes or a wrong signature), when a chunk length exceeds the
// file, or when IHDR or IDAT data would run past its end. Other chunks are
// skipped; an IHDR under 13 bytes counts as another chunk. `out.wellFormed`
// additionally reports the stricter structure checks, checksums included.
bool CollectPngImageData(std::string_view png, PngImageData& out);

// Calls `visit` with the type, the data and whether the checksum is right of
// each chunk from the signature to IEND, in file order; the walk ends early
// at a chunk that runs past the end of the file. Nothing is visited when
// `png` does not start with the PNG signature.
void ForEachPngChunk(std::string_view png,
                     const std::function<void(std::string_view type, std::string_view data, bool checksumRight)>& visit);

// The colours of 8-bit, non-interlaced data that is not empty, truecolour (3)
// or greyscale (1): the forms a PDF reader takes as Flate data with the PNG
// predictors. 0 for every other form.
int FlateColours(const PngImageData& png);
// True for the truecolour form.
bool IsRgb8NonInterlaced(const PngImageData& png);

// Inflates `zlibData` (without keeping it) and checks that it holds exactly
// `height` rows of 1 + `colours` * `width` bytes, each starting with a PNG
// filter type (0 to 4), and that the stream's checksum is right.
bool CheckPngRows(std::string_view zlibData, std::uint32_t width, std::uint32_t height, int colours);

}  // namespace quillet
