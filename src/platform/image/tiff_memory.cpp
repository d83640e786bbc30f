/*
 * Gives libtiff a set of I/O callbacks over a byte view, so that it can parse a file without a
 * descriptor. The constructor opens the handle with the address of file_ as client data; ReadProc
 * and SeekProc then share the position kept there. Writing and mapping are stubbed out, and
 * closing frees nothing because the bytes belong to the caller.
 */
#include "platform/image/tiff_memory.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace quillet {
namespace {

using MemoryFile = TiffInMemory::MemoryFile;

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* f = static_cast<MemoryFile*>(handle);
    // At or past the end nothing is read; this test also keeps the subtraction below from
    // wrapping.
    if (size <= 0 || f->position >= f->bytes.size()) return 0;
    // A read over the end is shortened: with 100 bytes, position 90 and size 16, it returns 10.
    std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), f->bytes.size() - f->position);
    std::memcpy(buffer, f->bytes.data() + f->position, n);
    f->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    // toff_t is unsigned, so a negative offset works by wrap-around: -8 from SEEK_END in 100 bytes
    // gives 92.
    std::uint64_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? f->bytes.size() : 0;
    f->position = base + offset;
    return f->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// A nonzero return tells libtiff the message is handled, so its global handler isn't called as
// well.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffInMemory::TiffInMemory(std::string_view bytes) : file_{bytes} {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    // The "m" turns off memory mapping, so libtiff goes through ReadProc and SeekProc.
    tif_ = TIFFClientOpenExt("memory", "rm", &file_, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                             UnmapProc, options);
    TIFFOpenOptionsFree(options);
}

TiffInMemory::~TiffInMemory() {
    if (tif_) TIFFClose(tif_);
}

}  // namespace quillet
