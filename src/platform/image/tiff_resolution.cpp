// Resolution of a TIFF file's first directory, read with libtiff from memory.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include <tiffio.h>

#include "platform/image/image_resolution.h"

namespace quillet {
namespace {

// A read-only file in memory for libtiff's client interface.
struct MemoryFile {
    std::string_view bytes;
    std::uint64_t position = 0;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* f = static_cast<MemoryFile*>(handle);
    if (size <= 0 || f->position >= f->bytes.size()) return 0;
    std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), f->bytes.size() - f->position);
    std::memcpy(buffer, f->bytes.data() + f->position, n);
    f->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    std::uint64_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? f->bytes.size() : 0;
    f->position = base + offset;
    return f->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages would go to standard error; a damaged file simply has
// no resolution here (the decoder reports the damage).
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

ImageResolution ReadTiffResolution(std::string_view bytes) {
    MemoryFile file{bytes};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return {};
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc,
                                  SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return {};
    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    bool haveX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1;
    bool haveY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) == 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFClose(tif);
    ImageResolution r{haveX ? x : 0.0, haveY ? y : 0.0};
    if (unit == RESUNIT_CENTIMETER) return {r.x * 2.54, r.y * 2.54};
    if (unit == RESUNIT_INCH) return r;
    return {};
}

}  // namespace quillet
