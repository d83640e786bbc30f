#pragma once
// What an image file says about showing its pixels, read from its headers by
// our own code: the pages it holds, and for each its resolution, orientation
// and colour profile. For a JPEG only the segments before the first scan are
// read, so they are all it needs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/image_resolution.h"

namespace quillet {

struct ImagePageInfo {
    int index = 0;               // the page to ask the decoder for
    std::uint64_t tiffDirectory = 0;  // a TIFF page's directory offset (DecodeImage); 0 when not known
    ImageResolution resolution;  // as ReadImageResolution reads it
    int orientation = 1;         // EXIF orientation 1 to 8 (image_orientation.h)
    std::string iccProfile;      // as stored, not yet checked; empty when none
};

struct ImageMetadata {
    // One entry per page: several only for a multi-page TIFF. Never empty.
    std::vector<ImagePageInfo> pages;
    // TIFF: a damaged directory follows the last page listed.
    bool damagedAfterLastPage = false;
};

ImageMetadata ReadImageMetadata(std::string_view bytes);

}  // namespace quillet
