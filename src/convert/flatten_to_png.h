#pragma once
// The image data of the Flate route: 8-bit grey or RGB rows, PNG-filtered, as
// one zlib stream (the concatenated IDAT data of an 8-bit greyscale or
// truecolour, non-interlaced PNG).
#include <string>
#include <string_view>

namespace quillet {

class DecodedImage;

struct FlatImageData {
    int width = 0;
    int height = 0;
    int components = 3;  // 1 grey, 3 RGB
    std::string data;
};

// Composites the decoded image onto opaque white, encodes it as PNG (grey for
// a grey source, RGB otherwise) and takes the PNG's image data. False when the
// image is empty, encoding fails or the PNG is not of the form above. The
// image is used up: the memory of each row goes once it is encoded, so that
// the encoded rows take its place rather than come on top of it.
bool FlattenToPngData(DecodedImage& image, FlatImageData& out);

// Takes the image data of a source file that already is an 8-bit truecolour
// or greyscale, non-interlaced PNG without transparency: decoding and
// flattening it would give the same rows. Only a well-formed file qualifies
// (checksums right, image data that inflates to exactly the rows its header
// announces, a size the decoder would accept); false for anything else, which
// then takes the decoding route.
bool ReuseSourcePngData(std::string_view fileBytes, FlatImageData& out);

}  // namespace quillet
