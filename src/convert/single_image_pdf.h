#pragma once
// The image PDF file: PDF 1.4, a catalog and a page tree, then a page, an
// image and a content stream for each image, then the colour profiles the
// images use; a classic cross-reference table, nothing compressed by us.
// One image without a profile gives the five-object file.
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

enum class ImageEncoding {
    Dct,    // a whole JPEG file, /DCTDecode
    Flate,  // PNG image data (zlib, filtered 8-bit rows), /FlateDecode with predictor 15
};

struct SingleImage {
    std::string_view data;  // the image stream's bytes
    int width = 0;          // pixels, as stored
    int height = 0;
    ImageEncoding encoding = ImageEncoding::Flate;
    int components = 3;           // 1 grey, 4 CMYK, otherwise RGB; Flate: 1 or 3
    bool invertedCmyk = false;    // DCT with 4 components stored inverted (Adobe APP14)
    double pageWidth = 0;         // points, the page as the image is displayed
    double pageHeight = 0;
    // The EXIF orientation of the stored pixels: 2 to 8 mirror and rotate
    // them onto the page; any other value draws them as stored.
    int orientation = 1;
    // An ICC profile with `components` colours, embedded as the image's
    // /ICCBased colour space; empty for the device colour space.
    std::string_view iccProfile;
};

// Appends a number of PDF syntax: "%lld" when it is integral and of magnitude
// below 10^15, otherwise fixed with exactly four decimals. Independent of the
// locale, never in exponent notation; a value that is not finite is written 0.
void AppendPdfNumber(std::string& out, double value);

// The six numbers of the `cm` operator that draw the image, stored with the
// given EXIF orientation, upright onto a page of `pageWidth` x `pageHeight`.
struct ImageMatrix {
    double a, b, c, d, e, f;
};
ImageMatrix OrientedImageMatrix(int orientation, double pageWidth, double pageHeight);

// The whole file in memory, one page per image in order; `images` is not empty.
std::string BuildImagePdf(const std::vector<SingleImage>& images);
std::string BuildSingleImagePdf(const SingleImage& image);

// Builds the file and writes it as a new file at `output` (never replacing
// anything, never through a symbolic link). True when every byte was written;
// a failed write leaves no file behind.
bool WriteImagePdf(const std::u16string& output, const std::vector<SingleImage>& images);
bool WriteSingleImagePdf(const std::u16string& output, const SingleImage& image);

}  // namespace quillet
