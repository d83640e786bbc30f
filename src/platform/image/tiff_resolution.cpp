// Resolution of a TIFF file's first directory, read with libtiff from memory.
#include <cstdint>

#include "platform/image/image_resolution.h"
#include "platform/image/tiff_memory.h"
#include "platform/image/tiff_pages.h"

namespace quillet {

ImageResolution ReadTiffDirectoryResolution(TIFF* tif) {
    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    bool haveX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1;
    bool haveY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) == 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    ImageResolution r{haveX ? x : 0.0, haveY ? y : 0.0};
    if (unit == RESUNIT_CENTIMETER) return {r.x * 2.54, r.y * 2.54};
    if (unit == RESUNIT_INCH) return r;
    return {};
}

// A damaged file simply has no resolution here (the decoder reports the damage).
ImageResolution ReadTiffResolution(std::string_view bytes) {
    TiffInMemory file(bytes);
    return file.get() ? ReadTiffDirectoryResolution(file.get()) : ImageResolution{};
}

}  // namespace quillet
