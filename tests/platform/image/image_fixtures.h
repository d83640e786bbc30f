#pragma once
// Small image files made in the tests with Qt, libjpeg and libtiff: JPEGs
// (so frame type, components, markers and density are under the test's
// control), PNG, BMP and TIFF files with chosen resolution fields. What
// needs none of them is in image_bytes.h.
#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image_bytes.h"
#include "jpeg_fixture.h"

namespace quillet::test {

// A deterministic picture: smooth gradients with a dark and a light block,
// friendly to JPEG so decoded pixels stay close to the source.
QImage PatternImage(int width, int height, QImage::Format format = QImage::Format_RGB32);

// The image encoded by Qt's writer for `format` ("png", "bmp", "tiff", "jpg").
// `quality` as Qt's writer takes it (-1: its default; 100 makes WebP lossless).
std::string EncodeWithQt(const QImage& image, const char* format, int quality = -1);

// An Adobe-marked CMYK JPEG of square blocks side by side, each of one
// colour given as plain C, M, Y, K values (0 to 255; stored inverted).
std::string MakeCmykJpeg(const std::vector<std::array<int, 4>>& blocks, int blockSize);

// A PNG of the image with exactly the given pHYs (or none).
std::string MakePng(const QImage& image, const std::string* phys = nullptr);

// A 24-bit BMP with the given pixels per metre.
std::string MakeBmp(const QImage& image, std::int32_t ppmX, std::int32_t ppmY);
// An 8-bit BMP with a palette of the 256 greys, each pixel the grey of the
// image's pixel.
std::string MakeGreyBmp(const QImage& image);

// A TIFF with one page per image, each with the given resolution tags
// (unit 1 none, 2 inch, 3 cm; resolution 0 leaves the tags out).
std::string MakeTiff(const std::vector<QImage>& pages, float xRes, float yRes, int unit);

struct TiffPageOptions {
    QImage image;
    float xRes = 0;  // 0 leaves the tag out
    float yRes = 0;
    int unit = 2;
    int orientation = 0;  // 0 leaves the tag out
    enum Form { Rgb, Grey, BlackAndWhite } form = Rgb;  // samples: RGB, 8-bit grey, 1 bit
    bool deflate = false;
    std::string iccProfile;
    bool reducedResolution = false;  // marked as a thumbnail of the page before
};
// `mode` is libtiff's: "wb" writes big-endian, "w8" a BigTIFF (64-bit offsets).
std::string MakeTiffPages(const std::vector<TiffPageOptions>& pages, const char* mode = "w");
// Overwrites the image data of directory `directory` with bytes that do not
// decompress (the page must be deflate-compressed).
void DamageTiffPageData(std::string& tiff, int directory);
// Where directory `directory` of the TIFF begins.
std::size_t TiffDirectoryOffset(const std::string& tiff, int directory);

// The largest difference of any channel between two images of the same size
// (compared as 8-bit RGB); -1 when the sizes differ or an image is null.
int MaxChannelDifference(const QImage& a, const QImage& b);

}  // namespace quillet::test
