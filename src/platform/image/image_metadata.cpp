/*
 * Turns a file's bytes into a list of pages by matching leading signatures. A TIFF gets one entry
 * per directory read; any other file gets a single entry, filled by the JPEG or PNG readers where
 * they apply.
 */
#include "platform/image/image_metadata.h"

#include "platform/image/byte_view.h"
#include "platform/image/icc_profile.h"
#include "platform/image/image_orientation.h"
#include "platform/image/tiff_pages.h"

namespace quillet {
namespace {

// A classic TIFF or a BigTIFF, in either byte order.
bool IsTiff(const ByteView& v) {
    using namespace std::literals;
    // The sv suffix keeps the zero bytes: as a plain C string, "MM\0*" would end after "MM" and
    // match far too much.
    for (std::string_view magic : {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
        if (v.StartsWith(0, magic)) return true;
    return false;
}

}  // namespace

ImageMetadata ReadImageMetadata(std::string_view bytes) {
    ImageMetadata metadata;
    ByteView v(bytes);
    if (IsTiff(v)) {
        TiffPages tiff = ReadTiffPages(bytes);
        metadata.damagedAfterLastPage = tiff.damagedAfter;
        for (TiffPage& page : tiff.pages) {
            metadata.pages.push_back(
                {page.directory, page.offset, page.resolution, page.orientation, std::move(page.iccProfile)});
        }
    }
    // A TIFF that yielded no pages falls through to the single default entry, so the list is never
    // empty.
    if (!metadata.pages.empty()) return metadata;
    ImagePageInfo page;
    page.resolution = ReadImageResolution(bytes);
    if (v.StartsWith(0, "\xFF\xD8")) {
        page.orientation = ReadJpegOrientation(bytes);
        page.iccProfile = ReadJpegIccProfile(bytes);
    } else if (v.StartsWith(0, "\x89PNG\r\n\x1A\n")) {
        page.orientation = ReadPngOrientation(bytes);
        page.iccProfile = ReadPngIccProfile(bytes);
    }
    metadata.pages.push_back(std::move(page));
    return metadata;
}

}  // namespace quillet
