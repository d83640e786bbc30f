/*
 * Finds the EXIF block in a JPEG or PNG and reduces its orientation tag to a value from 1 to 8.
 * The walks only remember a view of the block, and the tag is read afterwards.
 */
#include "platform/image/image_orientation.h"

#include <cstdint>

#include "platform/image/exif_directory.h"
#include "platform/image/jpeg_segments.h"
#include "platform/image/png_chunks.h"

namespace quillet {
namespace {

// Turns the tag reader's 0 for a missing or bad value into 1, as stored.
int Valid(int orientation) { return orientation >= 1 && orientation <= 8 ? orientation : 1; }

}  // namespace

int ReadJpegOrientation(std::string_view bytes) {
    std::string_view exif;
    ForEachJpegSegment(bytes, [&](std::uint32_t marker, std::string_view payload) {
        if (marker == 0xE1 && exif.empty()) exif = ExifPayload(payload);
    });
    return Valid(ReadExifOrientation(exif));
}

// Some writers put the JPEG segment's "Exif\0\0" in front of the structure.
int ReadPngOrientation(std::string_view bytes) {
    std::string_view exif;
    ForEachPngChunk(bytes, [&](std::string_view type, std::string_view data, bool checksumRight) {
        if (type == "eXIf" && checksumRight && exif.empty()) exif = data;
    });
    std::string_view prefixed = ExifPayload(exif);
    // Without the prefix ExifPayload returns nothing, so the chunk is used whole.
    return Valid(ReadExifOrientation(prefixed.empty() ? exif : prefixed));
}

}  // namespace quillet
