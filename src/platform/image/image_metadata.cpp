/*
 * Gathers page, resolution, orientation and profile data into one list, choosing the readers by
 * the opening bytes. A TIFF gets one entry for each page its reader returns, while other formats
 * get a single entry. Formats without an orientation or profile reader keep the defaults for those
 * fields.
 */
#include "platform/image/image_metadata.h"

#include "platform/image/byte_view.h"
#include "platform/image/icc_profile.h"
#include "platform/image/image_orientation.h"
#include "platform/image/tiff_pages.h"

namespace quillet {
namespace {

bool IsTiff(const ByteView& v) { return v.StartsWith(0, "II*\0") || v.StartsWith(0, std::string_view("MM\0*", 4)); }

}  // namespace

ImageMetadata ReadImageMetadata(std::string_view bytes) {
    ImageMetadata metadata;
    ByteView v(bytes);
    if (IsTiff(v)) {
        TiffPages tiff = ReadTiffPages(bytes);
        metadata.damagedAfterLastPage = tiff.damagedAfter;
        for (TiffPage& page : tiff.pages) {
            metadata.pages.push_back({page.directory, page.resolution, page.orientation, std::move(page.iccProfile)});
        }
    }
    // A TIFF that yields no pages falls through to the single entry below, which keeps the list
    // from being empty.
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
