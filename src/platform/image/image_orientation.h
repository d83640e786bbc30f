#pragma once
// The EXIF orientation an image file stores: how its pixels must be turned or
// mirrored to be shown upright (1 as stored, 2 to 8 as EXIF defines them).
//
//   JPEG  the Orientation tag of the first EXIF segment (APP1)
//   PNG   the Orientation tag of the eXIf chunk
//   TIFF  the Orientation tag of each page's directory (see tiff_pages.h)
#include <string_view>

namespace quillet {

// 1 to 8; 1 when the file stores none or a value outside 1 to 8.
int ReadJpegOrientation(std::string_view bytes);
int ReadPngOrientation(std::string_view bytes);

}  // namespace quillet
