/*
 * Encodes an image into a PNG held wholly in memory. Rows are pulled from the callback once each,
 * top to bottom, and filtered into one buffer, which is compressed in a single call. The result is
 * then cut into chunks behind the signature and header. The filtered pixels and the compressed
 * buffer exist together for a while, so large images need room for both.
 */
#include "platform/image/png_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace quillet {
namespace {

// Level 3 compresses photographs within a few per cent of level 6 in two
// thirds of the time.
constexpr int kCompressionLevel = 3;
constexpr std::uint8_t kFilterUp = 2;
// Image data is split into IDAT chunks of at most this size.
constexpr std::size_t kMaxChunkData = std::size_t{1} << 30;

// PNG stores integers with the high byte first: 258 becomes 00 00 01 02.
void AppendU32(std::string& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(b, 4);
}

// The data must fit a 32-bit length, which the IDAT split ensures. `start` lies after the length
// field because the checksum leaves that field out.
void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
    AppendU32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.append(type);
    out.append(data);
    AppendU32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Frees the compressor on every way out of WritePng, exceptions included.
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The rows as PNG stores them before compression: a filter byte, then each
// byte minus the byte above it (modulo 256).
void FilterRows(int width, int height, int colours, const PngRowSource& rows, std::uint8_t* out) {
    const std::size_t rowBytes = static_cast<std::size_t>(colours) * static_cast<std::size_t>(width);
    // PNG takes the row above the first as zeros, so the first row is stored unchanged.
    std::vector<std::uint8_t> above(rowBytes, 0), current(rowBytes);
    std::uint8_t* o = out;
    for (int y = 0; y < height; ++y) {
        rows(y, current.data());
        *o++ = kFilterUp;
        // The cast does the wrapping: 5 below 250 gives -245, stored as 11.
        for (std::size_t i = 0; i < rowBytes; ++i) o[i] = static_cast<std::uint8_t>(current[i] - above[i]);
        o += rowBytes;
        // Keeps this row for the next subtraction without copying. `current` then holds old bytes,
        // so the callback must fill the whole row.
        above.swap(current);
    }
}

}  // namespace

// On a false return `png` is empty, whatever it held before.
bool WritePng(int width, int height, int colours, const PngRowSource& rows, std::string& png) {
    png.clear();
    if (width <= 0 || height <= 0 || (colours != 1 && colours != 3)) return false;
    try {
        const std::size_t rowBytes = static_cast<std::size_t>(colours) * static_cast<std::size_t>(width) + 1;
        const std::size_t filteredSize = rowBytes * static_cast<std::size_t>(height);
        std::unique_ptr<std::uint8_t[]> filtered(new std::uint8_t[filteredSize]);
        FilterRows(width, height, colours, rows, filtered.get());
        std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
            libdeflate_alloc_compressor(kCompressionLevel));
        if (!compressor) return false;
        const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredSize);
        std::unique_ptr<char[]> zlib(new char[bound]);
        std::size_t n = libdeflate_zlib_compress(compressor.get(), filtered.get(), filteredSize, zlib.get(), bound);
        // Zero means the output did not fit the buffer.
        if (n == 0) return false;
        filtered.reset();  // released before the file is built

        std::string header;
        AppendU32(header, static_cast<std::uint32_t>(width));
        AppendU32(header, static_cast<std::uint32_t>(height));
        // depth 8, greyscale (0) or truecolour (2), deflate, adaptive filters, no interlace
        header.append(colours == 1 ? std::string_view("\x08\x00\x00\x00\x00", 5) : std::string_view("\x08\x02\x00\x00\x00", 5));
        // The signature, IHDR and IEND take 8 + 25 + 12 = 45 of the 64 bytes; each IDAT adds 12
        // around its data.
        png.reserve(n + 64 + 12 * (n / kMaxChunkData + 1));
        png.append("\x89PNG\r\n\x1A\n", 8);
        AppendChunk(png, "IHDR", header);
        // The chunks are slices of one zlib stream and may be cut at any byte: 2^30 + 5 bytes give
        // one full chunk and one of 5.
        for (std::size_t at = 0; at < n; at += kMaxChunkData) {
            AppendChunk(png, "IDAT", std::string_view(zlib.get() + at, std::min(kMaxChunkData, n - at)));
        }
        AppendChunk(png, "IEND", {});
        return true;
    } catch (const std::bad_alloc&) {
        png.clear();
        return false;
    }
}

}  // namespace quillet

namespace quillet {

// The callback must write 3 * width bytes per row, red first.
bool WriteRgbPng(int width, int height, const PngRowSource& rows, std::string& png) {
    return WritePng(width, height, 3, rows, png);
}

}  // namespace quillet
