#include "convert/image_to_pdf.h"

#include <cmath>
#include <new>
#include <vector>

#include "convert/flatten_to_png.h"
#include "convert/jpeg_passthrough.h"
#include "convert/single_image_pdf.h"
#include "filelist/path_helpers.h"
#include "platform/files.h"
#include "platform/image/icc_profile.h"
#include "platform/image/image_decoder.h"
#include "platform/image/image_metadata.h"
#include "platform/image/jpeg_header.h"

namespace quillet {
namespace {

constexpr char16_t kCannotDecode[] = u"无法解码图片";
constexpr char16_t kConversionFailed[] = u"图片转PDF失败";
constexpr char16_t kDamagedPage[] = u"第 %d 页已损坏，文档止于第 %d 页";
constexpr char16_t kTruncatedJpeg[] = u"图片数据不完整，已按现有部分转换";

// A stored resolution is used when it is plausible; zero, negative, absurd
// and non-finite values count as "none stored".
double UsableResolution(double reported, double fallback) {
    return std::isfinite(reported) && reported >= 1 && reported <= 100000 ? reported : fallback;
}

// The page of an image of `width` x `height` stored pixels with
// `components` colours: 96 dpi across when nothing usable is stored, the
// vertical resolution falling back to the horizontal one. The stored
// resolutions belong to the stored axes, which a turn of a quarter swaps on
// the page. The profile is kept only when it describes `components` colours.
SingleImage PlacedImage(const ImagePageInfo& info, int width, int height, int components) {
    const double rx = UsableResolution(info.resolution.x, 96);
    const double ry = UsableResolution(info.resolution.y, rx);
    const double across = width * 72.0 / rx, down = height * 72.0 / ry;
    const bool quarterTurn = info.orientation >= 5 && info.orientation <= 8;
    SingleImage image;
    image.width = width;
    image.height = height;
    image.components = components;
    image.orientation = info.orientation;
    image.pageWidth = quarterTurn ? down : across;
    image.pageHeight = quarterTurn ? across : down;
    if (IccProfileComponents(info.iccProfile) == components) image.iccProfile = info.iccProfile;
    return image;
}

bool IsJpegName(const std::u16string& input) {
    std::u16string extension = PathExtension(input);
    return extension == u".jpg" || extension == u".jpeg";
}

// Decodes the pages one after the other into Flate data. A page that cannot
// be decoded ends the document there; `damagedPage` then names it (1 = the
// first). False only when memory or the encoder fails.
bool FlattenPages(std::string& bytes, const ImageMetadata& metadata, std::vector<FlatImageData>& flats,
                  int& damagedPage) {
    const std::size_t count = metadata.pages.size();
    for (std::size_t k = 0; k < count; ++k) {
        FlatImageData flat;
        if (count == 1 && ReuseSourcePngData(bytes, flat)) {
            flats.push_back(std::move(flat));
            break;
        }
        DecodedImage image;
        if (!DecodeImage(bytes, image, metadata.pages[k].index)) {
            damagedPage = static_cast<int>(k) + 1;
            return true;
        }
        if (k + 1 == count) std::string().swap(bytes);  // the pixels are what counts from here on
        if (!FlattenToPngData(image, flat)) return false;
        flats.push_back(std::move(flat));
    }
    if (metadata.damagedAfterLastPage) damagedPage = static_cast<int>(count) + 1;
    return true;
}

ConvertResult Convert(const std::u16string& input, const std::u16string& output) {
    std::string bytes;
    if (ReadWholeFile(input, bytes) != ReadStatus::Ok) return ConvertResult::Failure(kCannotDecode);
    const ImageMetadata metadata = ReadImageMetadata(bytes);
    ConvertResult result = ConvertResult::Success();
    if (metadata.truncated) result.note = kTruncatedJpeg;

    // A JPEG's size comes from its header, so the passthrough decodes no
    // pixels; a refused passthrough (or a failed write) falls back to decoding.
    JpegHeader header;
    if (IsJpegName(input) && ReadJpegHeader(bytes, header) &&
        TryJpegPassthrough(bytes, PlacedImage(metadata.pages[0], header.width, header.height, header.components),
                           output)) {
        return result;
    }

    std::vector<FlatImageData> flats;
    int damagedPage = 0;
    if (!FlattenPages(bytes, metadata, flats, damagedPage)) return ConvertResult::Failure(kConversionFailed);
    if (flats.empty()) return ConvertResult::Failure(kCannotDecode);  // not even the first page
    if (damagedPage > 0) result.note = FormatText(kDamagedPage, {damagedPage, damagedPage - 1});

    std::vector<SingleImage> images;
    for (std::size_t k = 0; k < flats.size(); ++k) {
        SingleImage image = PlacedImage(metadata.pages[k], flats[k].width, flats[k].height, flats[k].components);
        image.data = flats[k].data;
        image.encoding = ImageEncoding::Flate;
        images.push_back(image);
    }
    if (!WriteImagePdf(output, images)) return ConvertResult::Failure(kConversionFailed);
    return result;
}

}  // namespace

ConvertResult ImageToPdf(const std::u16string& input, const std::u16string& output) {
    try {
        return Convert(input, output);
    } catch (const std::bad_alloc&) {
        return ConvertResult::Failure(kConversionFailed);
    }
}

}  // namespace quillet
