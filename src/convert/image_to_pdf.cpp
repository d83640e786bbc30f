#include "convert/image_to_pdf.h"

#include <cmath>
#include <new>

#include "convert/flatten_to_png.h"
#include "convert/jpeg_passthrough.h"
#include "convert/single_image_pdf.h"
#include "filelist/path_helpers.h"
#include "platform/files.h"
#include "platform/image/image_decoder.h"
#include "platform/image/image_resolution.h"
#include "platform/image/jpeg_header.h"

namespace quillet {
namespace {

constexpr char16_t kCannotDecode[] = u"无法解码图片";
constexpr char16_t kConversionFailed[] = u"图片转PDF失败";

// A stored resolution is used when it is plausible; zero, negative, absurd
// and non-finite values count as "none stored".
double UsableResolution(double reported, double fallback) {
    return std::isfinite(reported) && reported >= 1 && reported <= 100000 ? reported : fallback;
}

struct Resolution {
    double x;
    double y;
};

// 96 dpi across when nothing usable is stored; the vertical resolution falls
// back to the horizontal one.
Resolution PageResolution(const ImageResolution& stored) {
    double x = UsableResolution(stored.x, 96);
    return {x, UsableResolution(stored.y, x)};
}

bool WriteFlate(const std::u16string& output, const FlatImageData& flat, Resolution r) {
    SingleImage image;
    image.data = flat.data;
    image.width = flat.width;
    image.height = flat.height;
    image.encoding = ImageEncoding::Flate;
    image.components = 3;
    image.pageWidth = flat.width * 72.0 / r.x;
    image.pageHeight = flat.height * 72.0 / r.y;
    return WriteSingleImagePdf(output, image);
}

bool Convert(const std::u16string& input, const std::u16string& output, std::u16string& errorText) {
    std::string bytes;
    if (ReadWholeFile(input, bytes) != ReadStatus::Ok) {
        errorText = kCannotDecode;
        return false;
    }
    const Resolution resolution = PageResolution(ReadImageResolution(bytes));

    // A JPEG's size comes from its header, so the passthrough decodes no
    // pixels; a refused passthrough (or a failed write) falls back to decoding.
    std::u16string extension = PathExtension(input);
    JpegHeader header;
    if ((extension == u".jpg" || extension == u".jpeg") && ReadJpegHeader(bytes, header) &&
        TryJpegPassthrough(bytes, header.width, header.height, header.width * 72.0 / resolution.x,
                           header.height * 72.0 / resolution.y, output)) {
        return true;
    }

    FlatImageData flat;
    if (!ReuseSourcePngData(bytes, flat)) {
        DecodedImage image;
        if (!DecodeImage(bytes, image)) {
            errorText = kCannotDecode;
            return false;
        }
        std::string().swap(bytes);  // the pixels are what counts from here on
        if (!FlattenToPngData(image, flat)) {
            errorText = kConversionFailed;
            return false;
        }
    }
    if (!WriteFlate(output, flat, resolution)) {
        errorText = kConversionFailed;
        return false;
    }
    return true;
}

}  // namespace

bool ImageToPdf(const std::u16string& input, const std::u16string& output, std::u16string& errorText) {
    try {
        return Convert(input, output, errorText);
    } catch (const std::bad_alloc&) {
        errorText = kConversionFailed;
        return false;
    }
}

}  // namespace quillet
