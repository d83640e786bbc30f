/*
 * Walks the directory chain of a TIFF held in memory and collects the settings of each directory
 * that is a page. ReadTiffPages drives the walk, and libtiff's current directory is the state its
 * helpers share: IsPage and ReadPage query whichever directory the handle stands at, so both must
 * run before TIFFReadDirectory moves it on.
 */
#include "platform/image/tiff_pages.h"

#include <cstdint>

#include "platform/image/tiff_memory.h"

namespace quillet {
namespace {

// NewSubfileType bits of directories that only accompany a page.
constexpr std::uint32_t kNotAPage = FILETYPE_REDUCEDIMAGE | FILETYPE_MASK;

TiffPage ReadPage(TIFF* tif, int directory) {
    TiffPage page;
    page.directory = directory;
    page.offset = TIFFCurrentDirOffset(tif);
    page.resolution = ReadTiffDirectoryResolution(tif);
    std::uint16_t orientation = 1;
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation) == 1 && orientation >= 1 && orientation <= 8) {
        page.orientation = orientation;
    }
    std::uint32_t size = 0;
    void* profile = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &profile) == 1 && profile && size > 0) {
        // The profile's memory belongs to libtiff, so it is copied before the handle moves on.
        page.iccProfile.assign(static_cast<const char*>(profile), size);
    }
    return page;
}

bool IsPage(TIFF* tif) {
    std::uint32_t type = 0;
    return TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &type) != 1 || (type & kNotAPage) == 0;
}

}  // namespace

TiffPages ReadTiffPages(std::string_view bytes) {
    TiffPages result;
    TiffInMemory file(bytes);
    TIFF* tif = file.get();
    if (!tif) return result;
    TiffPage first;  // stands in when no directory is marked as a page
    for (int directory = 0;; ++directory) {
        if (IsPage(tif)) {
            // Skipped directories still count: page, mask, page gives the indices 0 and 2.
            result.pages.push_back(ReadPage(tif, directory));
        } else if (directory == 0) {
            first = ReadPage(tif, 0);
        }
        if (TIFFLastDirectory(tif)) break;
        if (!TIFFReadDirectory(tif)) {
            result.damagedAfter = true;
            break;
        }
    }
    if (result.pages.empty()) result.pages.push_back(std::move(first));
    return result;
}

}  // namespace quillet
