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
#include "platform/image/jpeg_segments.h"

namespace quillet {
namespace {

constexpr char16_t kCannotDecode[] = u"无法解码图片";
constexpr char16_t kConversionFailed[] = u"图片转PDF失败";
constexpr char16_t kDamagedPage[] = u"第 %d 页已损坏，文档止于第 %d 页";
constexpr char16_t kTruncatedJpeg[] = u"图片数据不完整，已按现有部分转换";
constexpr char16_t kCancelled[] = u"已取消";

// A stored resolution is used when it is plausible; zero, negative, absurd
// and non-finite values count as "none stored".
double UsableResolution(double reported, double fallback) {
    return std::isfinite(reported) && reported >= 1 && reported <= 100000 ? reported : fallback;
}

// The page of an image of `width` x `height` stored pixels with
// `components` colours: the image is as large as its resolution makes it,
// 96 dpi across when nothing usable is stored, the vertical resolution
// falling back to the horizontal one. The stored resolutions belong to the
// stored axes, which a turn of a quarter swaps on the page. The page is the
// image itself, or a sheet of `paper` the image is placed on. The profile is
// kept only when it describes `components` colours.
SingleImage PlacedImage(const ImagePageInfo& info, int width, int height, int components, PaperSize paper) {
    const double rx = UsableResolution(info.resolution.x, 96);
    const double ry = UsableResolution(info.resolution.y, rx);
    const double across = width * 72.0 / rx, down = height * 72.0 / ry;
    const bool quarterTurn = info.orientation >= 5 && info.orientation <= 8;
    SingleImage image;
    image.width = width;
    image.height = height;
    image.components = components;
    image.orientation = info.orientation;
    const ImageOnPaper placed = PlaceOnPaper(quarterTurn ? down : across, quarterTurn ? across : down, paper);
    image.pageWidth = placed.pageWidth;
    image.pageHeight = placed.pageHeight;
    if (paper != PaperSize::Original) {
        image.imageX = placed.x;
        image.imageY = placed.y;
        image.imageWidth = placed.width;
        image.imageHeight = placed.height;
    }
    if (IccProfileComponents(info.iccProfile) == components) image.iccProfile = info.iccProfile;
    return image;
}

bool IsJpegName(const std::u16string& input) {
    std::u16string extension = PathExtension(input);
    return extension == u".jpg" || extension == u".jpeg";
}

// The start of the file up to and with the header of its first scan, read in
// growing pieces: all the passthrough looks at. False when there is none.
bool ReadJpegHeaders(const InputFile& file, std::string& head) {
    for (std::uint64_t n = std::min<std::uint64_t>(file.Size(), 64 << 10);; n = std::min(file.Size(), 4 * n)) {
        if (!file.ReadAt(0, n, head) || !head.starts_with("\xFF\xD8")) return false;
        if (JpegHeadersEnd(head) > 0) return true;
        if (n == file.Size()) return false;
    }
}

// A JPEG that ends in its end-of-image marker is whole (inside the
// entropy-coded data those two bytes cannot occur); any other is walked to
// see whether it was cut short or merely carries data after the marker.
bool JpegFileIsWhole(const InputFile& file) {
    std::string bytes;
    if (file.Size() >= 2 && file.ReadAt(file.Size() - 2, 2, bytes) && bytes == "\xFF\xD9") return true;
    return file.ReadAt(0, file.Size(), bytes) && JpegReachesEndOfImage(bytes);
}

// The JPEG passthrough straight from the file: its headers are read, its
// data copied by the system into the new file. Not embeddable when the file
// does not qualify (nothing is written then).
JpegPassthrough EmbedJpegFile(const InputFile& file, const std::u16string& output, PaperSize paper) {
    std::string head;
    JpegHeader header;
    if (!ReadJpegHeaders(file, head) || !ReadJpegHeader(head, header)) return {};
    const ImageMetadata metadata = ReadImageMetadata(head);
    SingleImage page = PlacedImage(metadata.pages[0], header.width, header.height, header.components, paper);
    page.file = &file;
    return TryJpegPassthrough(head, page, output);
}

// Decodes the pages one after the other and writes each as it comes, so
// that only one page is held at a time. A page that cannot be decoded ends
// the document there, and `damagedPage` names it (1 = the first). A cancel
// request is looked at before each page; it leaves no file.
ConvertResult WriteDecodedPages(std::string& bytes, const std::u16string& output, PaperSize paper,
                                int& damagedPage, const CancelToken& cancel) {
    const ImageMetadata metadata = ReadImageMetadata(bytes);
    const int count = static_cast<int>(metadata.pages.size());
    NewFilePdfSink sink(output);
    // One page keeps the five-object layout; the page tree of several comes last.
    ImagePdfWriter writer(sink, count, count == 1);
    int written = 0;
    for (int k = 0; k < count; ++k) {
        if (cancel.IsCancelled()) return ConvertResult::Failure(kCancelled);
        FlatImageData flat;
        if (!(count == 1 && ReuseSourcePngData(bytes, flat))) {
            DecodedImage image;
            if (!DecodeImage(bytes, image, metadata.pages[k].index, metadata.pages[k].tiffDirectory)) {
                damagedPage = k + 1;
                break;
            }
            if (k + 1 == count) std::string().swap(bytes);  // the pixels are what counts from here on
            if (!FlattenToPngData(image, flat)) return ConvertResult::Failure(kConversionFailed);
        }
        SingleImage page = PlacedImage(metadata.pages[k], flat.width, flat.height, flat.components, paper);
        page.data = flat.data;
        page.encoding = ImageEncoding::Flate;
        if (!writer.Add(page)) return ConvertResult::Failure(WithFileProblem(kConversionFailed, sink.Problem()));
        ++written;
    }
    if (written == 0) return ConvertResult::Failure(kCannotDecode);  // not even the first page
    if (damagedPage == 0 && metadata.damagedAfterLastPage) damagedPage = count + 1;
    if (!writer.Finish() || !sink.Commit())
        return ConvertResult::Failure(WithFileProblem(kConversionFailed, sink.Problem()));
    return ConvertResult::Success();
}

ConvertResult Convert(const std::u16string& input, const std::u16string& output, PaperSize paper,
                      const CancelToken& cancel) {
    InputFile file = InputFile::Open(input);
    if (!file.IsOpen() || file.Size() == 0) return ConvertResult::Failure(kCannotDecode);

    // A JPEG's size comes from its header, so the passthrough decodes no
    // pixels; a refused passthrough falls back to decoding. A failed write
    // does not: decoding would only meet the same full disk, or turn scan
    // data no decoder reads into a wrong page.
    if (IsJpegName(input)) {
        const JpegPassthrough embedded = EmbedJpegFile(file, output, paper);
        if (embedded.embeddable && !embedded.write.ok)
            return ConvertResult::Failure(WithFileProblem(kConversionFailed, embedded.write.problem));
        if (embedded.embeddable) {
            ConvertResult result = ConvertResult::Success();
            if (!JpegFileIsWhole(file)) result.note = kTruncatedJpeg;
            return result;
        }
    }

    std::string bytes;
    if (!file.ReadAt(0, file.Size(), bytes)) return ConvertResult::Failure(kCannotDecode);
    file.Close();
    const bool cutJpeg = bytes.starts_with("\xFF\xD8") && !JpegReachesEndOfImage(bytes);
    int damagedPage = 0;
    ConvertResult result = WriteDecodedPages(bytes, output, paper, damagedPage, cancel);
    if (result.ok && damagedPage > 0) result.note = FormatText(kDamagedPage, {damagedPage, damagedPage - 1});
    if (result.ok && cutJpeg) result.note = kTruncatedJpeg;
    return result;
}

}  // namespace

ConvertResult ImageToPdf(const std::u16string& input, const std::u16string& output, const CancelToken& cancel,
                         PaperSize paper) {
    try {
        return Convert(input, output, paper, cancel);
    } catch (const std::bad_alloc&) {
        return ConvertResult::Failure(kConversionFailed);
    }
}

}  // namespace quillet
