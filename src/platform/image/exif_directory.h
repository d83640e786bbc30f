#pragma once
// The first image directory of a TIFF structure, as EXIF stores it (in a
// JPEG's APP1 segment after "Exif\0\0", or in a PNG's eXIf chunk).
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/image/byte_view.h"

namespace quillet {

struct ExifEntry {
    std::uint32_t tag = 0;
    std::uint32_t type = 0;   // 3 SHORT, 4 LONG, 5 RATIONAL, ...
    std::uint32_t count = 0;
    std::uint64_t at = 0;     // offset of the entry in the structure
};

// Calls `visit` with the structure, its byte order and each entry of the
// first directory, in order. False when `tiff` is not a TIFF structure or
// its directory cannot be found.
bool ForEachFirstDirectoryEntry(
    std::string_view tiff,
    const std::function<void(const ByteView& v, bool bigEndian, const ExifEntry& entry)>& visit);

// The TIFF structure in the payload of a JPEG APP1 segment, or empty when the
// segment is not EXIF.
std::string_view ExifPayload(std::string_view app1);

// The Orientation tag (274) of the first directory: 1 to 8, or 0 when it is
// missing or holds another value.
int ReadExifOrientation(std::string_view tiff);

}  // namespace quillet
