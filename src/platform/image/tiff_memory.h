#pragma once
// Opening a TIFF file held in memory with libtiff, read-only and quiet.
#include <cstdint>
#include <string_view>

#include <tiffio.h>

#include "platform/image/image_resolution.h"

namespace quillet {

// Opens `bytes` (which must outlive the object) at its first directory.
// libtiff's messages are dropped: a damaged file is reported by the callers
// in their own words.
class TiffInMemory {
public:
    explicit TiffInMemory(std::string_view bytes);
    ~TiffInMemory();
    TiffInMemory(const TiffInMemory&) = delete;
    TiffInMemory& operator=(const TiffInMemory&) = delete;

    // Null when libtiff refuses the bytes.
    TIFF* get() const { return tif_; }

    // libtiff's view of the file, kept at a fixed address for its callbacks.
    struct MemoryFile {
        std::string_view bytes;
        std::uint64_t position = 0;
    };

private:
    MemoryFile file_;
    TIFF* tif_ = nullptr;
};

// The resolution of the directory `tif` is at.
ImageResolution ReadTiffDirectoryResolution(TIFF* tif);

}  // namespace quillet
