#pragma once
// Image files for the Windows tests, made without Qt, libjpeg or libtiff:
// PNG, BMP and TIFF files written byte by byte from known pixels, and JPEG
// files from GDI+'s own encoder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::test {

// Straight-alpha pixels, 0xAARRGGBB, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// Opaque smooth gradients (friendly to JPEG), every pixel different from
// its neighbours.
Pixels Pattern(int width, int height);
// The same pattern in grey (r = g = b).
Pixels GreyPattern(int width, int height);

// colourType 0 (grey, from the red channel), 2 (RGB) or 6 (RGBA); with
// `pixelsPerMetre` > 0 a pHYs chunk in metres.
std::string PngFile(const Pixels& pixels, int colourType, std::uint32_t pixelsPerMetre = 0);
// A 24-bit bottom-up BMP.
std::string BmpFile(const Pixels& pixels, std::int32_t pixelsPerMetre);

struct TiffPageFixture {
    Pixels pixels;
    double xRes = 0;          // 0 leaves the resolution tags out
    double yRes = 0;
    int unit = 2;             // 1 none, 2 inch, 3 centimetre
    int orientation = 0;      // 0 leaves the tag out
    std::string iccProfile;   // empty leaves the tag out
    bool reducedResolution = false;
};
// An uncompressed little-endian RGB TIFF, one directory per page.
std::string TiffFile(const std::vector<TiffPageFixture>& pages);

// The pixels encoded by GDI+'s encoder for `mime` ("image/jpeg", ...).
std::string EncodeWithGdiplus(const Pixels& pixels, const wchar_t* mime);
// The segment `marker` with `payload` put right after a JPEG's SOI.
std::string WithJpegSegment(std::string_view jpeg, int marker, std::string_view payload);

// The largest difference of any channel between the RGB of `expected`
// composited onto white and rows of 8-bit RGB.
int MaxDifferenceOnWhite(const Pixels& expected, const std::vector<std::uint8_t>& rgbRows);

}  // namespace quillet::test
