/*
 * Walks PNG files by their length-prefixed chunks and inspects the compressed pixels found there.
 * One walk gathers header fields and the joined IDAT bytes into a PngImageData, which the format
 * tests then read; the other hands each chunk to a callback. The row check inflates a whole zlib
 * stream in pieces to test its size and filter bytes. Both walks share one checksum test, and no
 * state survives a call.
 */
#include "platform/image/png_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "platform/image/byte_view.h"

namespace quillet {
namespace {

// `chunk` is the offset of the length field. The CRC covers type and data but not the length: for
// a 13-byte IHDR at 8 it covers the 17 bytes from 12 and is stored at 29.
bool ChecksumRight(const ByteView& v, std::uint64_t chunk, std::uint32_t length) {
    std::uint32_t stored = 0;
    if (!v.U32BE(chunk + 8 + length, stored)) return false;
    std::string_view covered = v.Sub(chunk + 4, std::uint64_t{length} + 4);
    return crc32_z(0, reinterpret_cast<const Bytef*>(covered.data()), covered.size()) == stored;
}

}  // namespace

// After false, `out` may still hold the fields read so far.
bool CollectPngImageData(std::string_view png, PngImageData& out) {
    out = PngImageData{};
    ByteView v(png);
    // 33 is the 8-byte signature plus a whole IHDR chunk: 4 length, 4 type, 13 data, 4 checksum.
    if (v.size() < 33 || !v.StartsWith(0, "\x89PNG\r\n\x1A\n")) return false;
    bool strict = true, sawIend = false;
    enum { BeforeData, InData, AfterData } dataRun = BeforeData;
    std::uint64_t offset = 8;
    std::uint32_t length = 0;
    try {
        // The IDAT pieces are separate parts of the file, so their sum stays below this and
        // appending never reallocates.
        out.data.reserve(png.size());
        while (v.Has(offset, 8)) {
            v.U32BE(offset, length);
            std::string_view type = v.Sub(offset + 4, 4);
            if (length > v.size()) return false;
            bool dataInside = v.Has(offset + 8, length);
            if ((type == "IHDR" || type == "IDAT") && !dataInside) return false;
            // Once `strict` is false, the remaining checksums are no longer computed.
            strict = strict && v.Has(offset + 8, std::uint64_t{length} + 4) && ChecksumRight(v, offset, length);
            if (offset == 8 && type != "IHDR") strict = false;
            if (type == "IHDR" && length >= 13) {
                if (out.headerSeen) strict = false;
                out.headerSeen = true;
                v.U32BE(offset + 8, out.width);
                v.U32BE(offset + 12, out.height);
                v.U8(offset + 16, out.bitDepth);
                v.U8(offset + 17, out.colourType);
                v.U8(offset + 18, out.compression);
                v.U8(offset + 19, out.filterMethod);
                v.U8(offset + 20, out.interlace);
            } else if (type == "IDAT") {
                if (dataRun == AfterData) strict = false;
                dataRun = InData;
                out.data.append(v.Sub(offset + 8, length));
            } else if (type == "IEND") {
                sawIend = true;
                break;
            } else if (type == "tRNS") {
                out.transparency = true;
            }
            // Marks the end of the IDAT run. With IDAT, tEXt, IDAT the last one finds AfterData
            // and clears `strict`, though its data is still appended.
            if (type != "IDAT" && dataRun == InData) dataRun = AfterData;
            offset += std::uint64_t{length} + 12;
        }
    } catch (const std::bad_alloc&) {
        out.data.clear();
        return false;
    }
    // A file that stops without IEND still returns true; only this flag tells.
    out.wellFormed = strict && sawIend && out.headerSeen;
    return true;
}

void ForEachPngChunk(std::string_view png,
                     const std::function<void(std::string_view type, std::string_view data, bool checksumRight)>& visit) {
    ByteView v(png);
    if (!v.StartsWith(0, "\x89PNG\r\n\x1A\n")) return;
    std::uint64_t offset = 8;
    std::uint32_t length = 0;
    // Unlike the collecting walk, this one needs the four checksum bytes to be present before it
    // visits a chunk.
    while (v.U32BE(offset, length) && v.Has(offset + 8, std::uint64_t{length} + 4)) {
        std::string_view type = v.Sub(offset + 4, 4);
        visit(type, v.Sub(offset + 8, length), ChecksumRight(v, offset, length));
        if (type == "IEND") return;
        offset += std::uint64_t{length} + 12;
    }
}

int FlateColours(const PngImageData& png) {
    if (!png.headerSeen || png.bitDepth != 8 || png.interlace != 0 || png.data.empty()) return 0;
    return png.colourType == 2 ? 3 : png.colourType == 0 ? 1 : 0;
}

bool IsRgb8NonInterlaced(const PngImageData& png) { return FlateColours(png) == 3; }

bool CheckPngRows(std::string_view zlibData, std::uint32_t width, std::uint32_t height, int colours) {
    if (width == 0 || height == 0 || zlibData.empty() || colours < 1 || colours > 4) return false;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(colours) * width + 1;
    const std::uint64_t expected = rowBytes * height;
    constexpr std::size_t kChunk = 1 << 18;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kChunk]);
    z_stream z{};
    // The buffer is tested first, so a failed allocation leaves no inflate state to free.
    if (!buffer || inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlibData.data()));
    std::uint64_t inputLeft = zlibData.size(), produced = 0, nextRowStart = 0;
    int status = Z_OK;
    bool ok = true;
    // Inflates piece by piece: a damaged stream, a wrong checksum or more or
    // fewer bytes than the rows need all fail; data after the stream's end is
    // allowed.
    while (ok && status == Z_OK) {
        // zlib counts input in 32 bits, so it is fed at most 1 GiB at a time; inflate itself
        // advances `next_in`.
        if (z.avail_in == 0 && inputLeft > 0) {
            z.avail_in = static_cast<uInt>(std::min<std::uint64_t>(inputLeft, 1u << 30));
            inputLeft -= z.avail_in;
        }
        z.next_out = buffer.get();
        z.avail_out = kChunk;
        status = inflate(&z, Z_NO_FLUSH);
        // A truncated stream ends here too: without input inflate makes no progress and returns
        // Z_BUF_ERROR.
        if (status != Z_OK && status != Z_STREAM_END) break;
        std::uint64_t got = kChunk - z.avail_out;
        if (produced + got > expected) ok = false;
        // Row starts are counted over the whole output. With 301-byte rows, row 871 starts at
        // 262171, which is index 27 of the second piece when the first was full.
        while (ok && nextRowStart < produced + got) {  // each row starts with a filter type
            if (buffer[nextRowStart - produced] > 4) ok = false;
            nextRowStart += rowBytes;
        }
        produced += got;
    }
    inflateEnd(&z);
    return ok && status == Z_STREAM_END && produced == expected;
}

}  // namespace quillet
