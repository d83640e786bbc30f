#include "platform/image/decode_memory.h"

#include <algorithm>

#include "platform/image/byte_view.h"
#include "platform/image/jpeg_segments.h"
#include "platform/image/tiff_memory.h"

namespace quillet {
namespace {

constexpr std::uint64_t kArgbBytes = 4;

// Frame markers of the JPEG processes whose decoding keeps every block's
// coefficients: progressive (C2, C6, CA, CE).
bool IsProgressive(std::uint32_t marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}
bool IsFrame(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// libjpeg's whole-image coefficient buffer: two bytes for each sample of
// each component at its own sampling, when the file is read in more than one
// scan (progressive, or a first scan that holds fewer than all components).
std::uint64_t JpegWorkingBytes(std::string_view bytes) {
    std::string_view frame;
    std::uint32_t frameMarker = 0;
    const char* headersEnd = bytes.data() + 2;
    ForEachJpegSegment(bytes, [&](std::uint32_t marker, std::string_view payload) {
        if (IsFrame(marker) && frame.empty()) {
            frame = payload;
            frameMarker = marker;
        }
        headersEnd = payload.data() + payload.size();
    });
    ByteView f(frame);
    std::uint32_t lines = 0, columns = 0, components = 0;
    if (!f.U16BE(1, lines) || !f.U16BE(3, columns) || !f.U8(5, components) || components == 0 ||
        !f.Has(6, 3 * std::uint64_t{components}))
        return 0;
    // The first scan's header follows the last segment before it.
    ByteView v(bytes);
    std::uint64_t at = static_cast<std::uint64_t>(headersEnd - bytes.data());
    while (v.StartsWith(at, "\xFF\xFF")) ++at;
    std::uint32_t scanComponents = components;
    if (v.StartsWith(at, "\xFF\xDA")) v.U8(at + 4, scanComponents);
    if (!IsProgressive(frameMarker) && scanComponents >= components) return 0;
    std::uint32_t hMax = 1, vMax = 1;
    for (std::uint32_t c = 0; c < components; ++c) {
        std::uint32_t hv = 0;
        f.U8(7 + 3 * std::uint64_t{c}, hv);
        hMax = std::max(hMax, hv >> 4);
        vMax = std::max(vMax, hv & 15);
    }
    std::uint64_t samples = 0;
    const std::uint64_t mcuWidth = 8 * std::uint64_t{hMax}, mcuHeight = 8 * std::uint64_t{vMax};
    const std::uint64_t paddedColumns = (columns + mcuWidth - 1) / mcuWidth * mcuWidth;
    const std::uint64_t paddedLines = (lines + mcuHeight - 1) / mcuHeight * mcuHeight;
    for (std::uint32_t c = 0; c < components; ++c) {
        std::uint32_t hv = 0;
        f.U8(7 + 3 * std::uint64_t{c}, hv);
        const std::uint64_t h = std::max(1u, hv >> 4), vs = std::max(1u, hv & 15);
        samples += paddedColumns * h / hMax * (paddedLines * vs / vMax);
    }
    return 2 * samples;
}

std::uint32_t Le24(const ByteView& v, std::uint64_t at) {
    std::uint32_t low = 0, high = 0;
    v.U16LE(at, low);
    v.U8(at + 2, high);
    return low | (high << 16);
}

// The pixels of a lossless bitstream ("VP8L" chunk data).
std::uint64_t LosslessPixels(const ByteView& v, std::uint64_t data) {
    std::uint32_t bits = 0;
    if (!v.StartsWith(data, "\x2F") || !v.U32LE(data + 1, bits)) return 0;
    const std::uint64_t width = (bits & 0x3FFF) + 1, height = ((bits >> 14) & 0x3FFF) + 1;
    return width * height;
}

// libwebp's own buffers: an ARGB copy of a lossless image, an alpha plane
// (decoded the lossless way) beside a lossy one; an animation adds its frame
// and Qt's canvas. Qt reads the whole file into memory first.
std::uint64_t WebpWorkingBytes(std::string_view bytes) {
    ByteView v(bytes);
    std::uint64_t working = bytes.size();
    if (v.StartsWith(12, "VP8L")) return working + kArgbBytes * LosslessPixels(v, 20);
    if (!v.StartsWith(12, "VP8X")) return working;
    std::uint32_t flags = 0;
    v.U8(20, flags);
    const std::uint64_t canvas = std::uint64_t{Le24(v, 24) + 1} * (Le24(v, 27) + 1);
    if (flags & 0x02) return working + 3 * kArgbBytes * canvas;  // animation: frame, its decoding, canvas
    // The chunks after VP8X: the image is "VP8L", or "VP8 " with "ALPH".
    for (std::uint64_t at = 30; v.Has(at, 8);) {
        std::uint32_t size = 0;
        v.U32LE(at + 4, size);
        if (v.StartsWith(at, "VP8L")) return working + kArgbBytes * LosslessPixels(v, at + 8);
        if (v.StartsWith(at, "ALPH")) working += kArgbBytes * canvas;
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    return working;
}

// The largest strip (or tile) of the page, raw and decoded.
std::uint64_t TiffWorkingBytes(std::string_view bytes, std::uint64_t directory) {
    TiffInMemory file(bytes);
    TIFF* tif = file.get();
    if (!tif || (directory > 0 && !TIFFSetSubDirectory(tif, directory))) return 0;
    const bool tiled = TIFFIsTiled(tif) != 0;
    const std::uint64_t decoded = tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    std::uint64_t* counts = nullptr;
    std::uint64_t raw = 0;
    const ttag_t tag = tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
    const std::uint32_t n = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (TIFFGetField(tif, tag, &counts) == 1 && counts)
        for (std::uint32_t k = 0; k < n; ++k) raw = std::max(raw, counts[k]);
    return decoded + std::min<std::uint64_t>(raw, bytes.size());
}

}  // namespace

std::uint64_t DecoderWorkingBytes(std::string_view bytes, std::uint64_t tiffDirectory) {
    ByteView v(bytes);
    if (v.StartsWith(0, "\xFF\xD8")) return JpegWorkingBytes(bytes);
    if (v.StartsWith(0, "RIFF") && v.StartsWith(8, "WEBP")) return WebpWorkingBytes(bytes);
    if (v.StartsWith(0, "II") || v.StartsWith(0, "MM")) return TiffWorkingBytes(bytes, tiffDirectory);
    return 0;
}

}  // namespace quillet
