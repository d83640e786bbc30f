#pragma once
// The pages of a TIFF file: every directory in its chain that holds a page
// (reduced-resolution copies and transparency masks are not pages), each with
// its own resolution, orientation and colour profile: read with libtiff on
// Linux, through GDI+'s frames and property items on Windows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/image_resolution.h"

namespace quillet {

struct TiffPage {
    int directory = 0;           // the index the decoder takes for it (DecodeImage)
    std::uint64_t offset = 0;    // where its directory starts in the file; 0 when not known
    ImageResolution resolution;  // 0 where the directory stores none
    int orientation = 1;         // 1 to 8; 1 when none or another value is stored
    std::string iccProfile;      // as stored; empty when none
};

struct TiffPages {
    std::vector<TiffPage> pages;  // empty when the file cannot be opened
    // The chain of directories breaks after the last page listed: the next
    // directory cannot be read.
    bool damagedAfter = false;
};

TiffPages ReadTiffPages(std::string_view bytes);

}  // namespace quillet
