#pragma once
// The frame header of a JPEG file as libjpeg reads it, without decoding pixels.
#include <string_view>

namespace quillet {

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
};

// Reads the markers up to the first scan with libjpeg. False when libjpeg
// refuses the stream (not a JPEG, a frame type or precision it cannot decode,
// a damaged header). Never writes to standard error.
bool ReadJpegHeader(std::string_view bytes, JpegHeader& header);

}  // namespace quillet
