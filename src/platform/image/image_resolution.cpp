#include "platform/image/image_resolution.h"

#include <cstdint>

#include <zlib.h>

#include "platform/image/byte_view.h"

namespace quillet {
namespace {

constexpr double kInchesPerMetre = 0.0254;

bool IsTiff(const ByteView& v) { return v.StartsWith(0, "II*\0") || v.StartsWith(0, std::string_view("MM\0*", 4)); }

}  // namespace

ImageResolution ReadImageResolution(std::string_view bytes) {
    ByteView v(bytes);
    if (v.StartsWith(0, "\xFF\xD8")) return ReadJpegResolution(bytes);
    if (v.StartsWith(0, "\x89PNG\r\n\x1A\n")) return ReadPngResolution(bytes);
    if (v.StartsWith(0, "BM")) return ReadBmpResolution(bytes);
    if (IsTiff(v)) return ReadTiffResolution(bytes);
    return {};
}

// Walks the chunks up to the image data. A pHYs chunk whose checksum is wrong
// is ignored, as PNG decoders drop such an ancillary chunk.
ImageResolution ReadPngResolution(std::string_view bytes) {
    ByteView v(bytes);
    if (!v.StartsWith(0, "\x89PNG\r\n\x1A\n")) return {};
    std::uint64_t offset = 8;
    std::uint32_t length = 0;
    while (v.U32BE(offset, length) && v.Has(offset + 8, std::uint64_t{length} + 4)) {
        std::string_view type = v.Sub(offset + 4, 4);
        if (type == "IDAT" || type == "IEND") break;
        if (type == "pHYs" && length == 9) {
            std::uint32_t ppuX = 0, ppuY = 0, unit = 0, stored = 0;
            v.U32BE(offset + 8, ppuX);
            v.U32BE(offset + 12, ppuY);
            v.U8(offset + 16, unit);
            v.U32BE(offset + 17, stored);
            std::string_view checked = v.Sub(offset + 4, 13);
            uLong crc = crc32(0, reinterpret_cast<const Bytef*>(checked.data()), 13);
            if (crc != stored || unit != 1) return {};
            return {ppuX * kInchesPerMetre, ppuY * kInchesPerMetre};
        }
        offset += std::uint64_t{length} + 12;
    }
    return {};
}

// BITMAPINFOHEADER and its successors (40 bytes or more) carry signed pixels
// per metre at offsets 38 and 42; the old 12-byte core header carries none.
ImageResolution ReadBmpResolution(std::string_view bytes) {
    ByteView v(bytes);
    std::uint32_t headerSize = 0, x = 0, y = 0;
    if (!v.StartsWith(0, "BM") || !v.U32LE(14, headerSize) || headerSize < 40) return {};
    if (!v.U32LE(38, x) || !v.U32LE(42, y)) return {};
    auto dpi = [](std::uint32_t raw) {
        std::int32_t ppm = static_cast<std::int32_t>(raw);
        return ppm > 0 ? ppm * kInchesPerMetre : 0.0;
    };
    return {dpi(x), dpi(y)};
}

}  // namespace quillet
