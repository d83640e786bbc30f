#pragma once
// A small PNG encoder for 8-bit truecolour and greyscale images:
// non-interlaced, every row with the "Up" filter, compressed with libdeflate
// into one zlib stream.
#include <cstdint>
#include <functional>
#include <string>

namespace quillet {

// Fills `row` (colours * width bytes) with row `y`, top row first.
using PngRowSource = std::function<void(int y, std::uint8_t* row)>;

// Encodes a width x height image of `colours` 1 (grey) or 3 (RGB) into a
// complete PNG file in `png`. False when the size is not positive, the
// colours are neither, or memory runs out.
bool WritePng(int width, int height, int colours, const PngRowSource& rows, std::string& png);
bool WriteRgbPng(int width, int height, const PngRowSource& rows, std::string& png);

}  // namespace quillet
