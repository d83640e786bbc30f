#include "platform/image/jpeg_segments.h"

#include <cstring>

#include "platform/image/byte_view.h"

namespace quillet {
namespace {

constexpr std::uint32_t kStartOfScan = 0xDA;
constexpr std::uint32_t kEndOfImage = 0xD9;

bool IsStandalone(std::uint32_t marker) {
    return marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
}

// The offset of the next marker's FF at or after `i` (fill bytes FF FF are
// part of the marker), or the file size when there is none.
std::uint64_t NextMarker(const ByteView& v, std::uint64_t i) {
    std::uint32_t b = 0, next = 0;
    while (v.U8(i, b)) {
        if (b == 0xFF && v.U8(i + 1, next) && next != 0xFF) return i;
        ++i;
    }
    return v.size();
}

// The offset of the marker that ends the entropy-coded data starting at `i`:
// the first FF followed by a byte that is neither 00 (a stuffed FF), a
// restart marker (D0 to D7) nor another FF. The file size when there is none.
std::uint64_t EndOfEntropyData(std::string_view bytes, std::uint64_t i) {
    const char* base = bytes.data();
    const std::uint64_t size = bytes.size();
    while (i < size) {
        const void* ff = std::memchr(base + i, 0xFF, size - i);
        if (!ff) return size;
        i = static_cast<std::uint64_t>(static_cast<const char*>(ff) - base);
        if (i + 1 >= size) return size;
        auto next = static_cast<unsigned char>(base[i + 1]);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
            ++i;
            continue;
        }
        return i;
    }
    return size;
}

}  // namespace

void ForEachJpegSegment(std::string_view jpeg,
                        const std::function<void(std::uint32_t marker, std::string_view payload)>& visit) {
    ByteView v(jpeg);
    if (!v.StartsWith(0, "\xFF\xD8")) return;
    std::uint64_t i = 2;
    std::uint32_t marker = 0, length = 0;
    while ((i = NextMarker(v, i)) < v.size()) {
        v.U8(i + 1, marker);
        if (IsStandalone(marker)) {
            i += 2;
            continue;
        }
        if (marker == kEndOfImage || marker == kStartOfScan || !v.U16BE(i + 2, length) || length < 2) return;
        visit(marker, v.Sub(i + 4, length - 2));
        i += 2 + std::uint64_t{length};
    }
}

std::uint64_t JpegHeadersEnd(std::string_view bytes) {
    ByteView v(bytes);
    if (!v.StartsWith(0, "\xFF\xD8")) return 0;
    std::uint64_t i = 2;
    std::uint32_t marker = 0, length = 0;
    while ((i = NextMarker(v, i)) < v.size()) {
        v.U8(i + 1, marker);
        if (IsStandalone(marker)) {
            i += 2;
            continue;
        }
        if (marker == kEndOfImage || !v.U16BE(i + 2, length) || length < 2) return 0;
        if (marker == kStartOfScan) return v.Has(i + 2, length) ? i + 2 + length : 0;
        i += 2 + std::uint64_t{length};
    }
    return 0;
}

bool JpegReachesEndOfImage(std::string_view jpeg) {
    ByteView v(jpeg);
    if (!v.StartsWith(0, "\xFF\xD8")) return false;
    std::uint64_t i = 2;
    std::uint32_t marker = 0, length = 0;
    while ((i = NextMarker(v, i)) < v.size()) {
        if (!v.U8(i + 1, marker)) return false;
        if (marker == kEndOfImage) return true;
        if (IsStandalone(marker)) {
            i += 2;
            continue;
        }
        if (!v.U16BE(i + 2, length) || length < 2 || !v.Has(i + 2, length)) return false;
        i += 2 + std::uint64_t{length};
        if (marker == kStartOfScan) i = EndOfEntropyData(jpeg, i);
    }
    return false;
}

}  // namespace quillet
