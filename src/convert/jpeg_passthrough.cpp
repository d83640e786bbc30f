/*
 * Checks that a JPEG's frame can be embedded and matches the page's pixel size, then completes the
 * page description and hands it to WriteSingleImagePdf.
 */
#include "convert/jpeg_passthrough.h"

#include "convert/single_image_pdf.h"
#include "platform/image/icc_profile.h"

namespace quillet {

JpegPassthrough TryJpegPassthrough(std::string_view bytes, SingleImage page, const std::u16string& output) {
    JpegFrame frame = ScanJpegFrame(bytes);
    if (!IsEmbeddableFrame(frame) || frame.columns == 0 || frame.lines == 0) return {};
    if (static_cast<std::int64_t>(frame.columns) != page.width ||
        static_cast<std::int64_t>(frame.lines) != page.height) {
        return {};
    }
    // With `page.file` set, `bytes` may hold only the headers, so it must not become the image
    // data.
    if (!page.file) page.data = bytes;
    page.encoding = ImageEncoding::Dct;
    page.components = static_cast<int>(frame.components);
    page.invertedCmyk = frame.adobe;
    // Compared again here because `components` now comes from the frame.
    if (IccProfileComponents(page.iccProfile) != page.components) page.iccProfile = {};
    return {true, WriteSingleImagePdf(output, page)};
}

}  // namespace quillet
