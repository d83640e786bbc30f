#pragma once
// The resolution an image file stores, read from its header by our own code
// (never from the decoder, which would fall back to the screen's).
//
//   JPEG  JFIF density with units 1 (per inch) or 2 (per centimetre), else the
//         EXIF XResolution / YResolution of the first image directory
//   PNG   pHYs with unit 1 (per metre)
//   TIFF  XResolution / YResolution of the first directory (libtiff)
//   BMP   the info header's pixels per metre
//   GIF   none
#include <string_view>

namespace quillet {

// Dots per inch in each direction; 0 where the file stores none (or a unit
// that is not a length).
struct ImageResolution {
    double x = 0;
    double y = 0;
};

ImageResolution ReadImageResolution(std::string_view bytes);

// The per-format readers behind ReadImageResolution; each expects its own
// format and returns zeros for anything else.
ImageResolution ReadJpegResolution(std::string_view bytes);
ImageResolution ReadExifResolution(std::string_view tiffStructure);
ImageResolution ReadPngResolution(std::string_view bytes);
ImageResolution ReadTiffResolution(std::string_view bytes);
ImageResolution ReadBmpResolution(std::string_view bytes);

}  // namespace quillet
