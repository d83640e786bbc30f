#pragma once
// The single-image PDF file: PDF 1.4, five objects (catalog, page tree, page,
// image, content), a classic cross-reference table, nothing compressed by us.
#include <string>
#include <string_view>

namespace quillet {

enum class ImageEncoding {
    Dct,    // a whole JPEG file, /DCTDecode
    Flate,  // PNG image data (zlib, filtered 8-bit RGB rows), /FlateDecode with predictor 15
};

struct SingleImage {
    std::string_view data;  // the image stream's bytes
    int width = 0;          // pixels
    int height = 0;
    ImageEncoding encoding = ImageEncoding::Flate;
    int components = 3;           // DCT: 1 grey, 4 CMYK, otherwise RGB
    bool invertedCmyk = false;    // DCT with 4 components stored inverted (Adobe APP14)
    double pageWidth = 0;         // points
    double pageHeight = 0;
};

// Appends a number of PDF syntax: "%lld" when it is integral and of magnitude
// below 10^15, otherwise fixed with exactly four decimals. Independent of the
// locale, never in exponent notation; a value that is not finite is written 0.
void AppendPdfNumber(std::string& out, double value);

// The whole file in memory.
std::string BuildSingleImagePdf(const SingleImage& image);

// Builds the file and writes it as a new file at `output` (never replacing
// anything, never through a symbolic link). True when every byte was written;
// a failed write leaves no file behind.
bool WriteSingleImagePdf(const std::u16string& output, const SingleImage& image);

}  // namespace quillet
