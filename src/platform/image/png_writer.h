#pragma once
// A small PNG encoder for 8-bit truecolour images: non-interlaced, every row
// with the "Up" filter, compressed with libdeflate into one zlib stream.
#include <cstdint>
#include <functional>
#include <string>

namespace quillet {

// Fills `rgb` (3 * width bytes) with row `y`, top row first.
using RgbRowSource = std::function<void(int y, std::uint8_t* rgb)>;

// Encodes a width x height image into a complete PNG file in `png`. False
// when the size is not positive or memory runs out.
bool WriteRgbPng(int width, int height, const RgbRowSource& rows, std::string& png);

}  // namespace quillet
