/*
 * Steps through a JPEG's markers to the first frame header and copies its fields, then judges
 * whether that frame can be embedded. Each segment is skipped by its stored length, and stray
 * bytes between segments are passed over one at a time.
 */
#include "platform/image/jpeg_frame.h"

#include "platform/image/byte_view.h"

namespace quillet {
namespace {

// C4, C8 and CC lie in the same range but do not start a frame.
bool IsStartOfFrame(std::uint32_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool HasNoLength(std::uint32_t m) { return m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7); }

}  // namespace

JpegFrame ScanJpegFrame(std::string_view bytes) {
    JpegFrame frame;
    ByteView v(bytes);
    if (v.size() < 12 || !v.StartsWith(0, "\xFF\xD8")) return frame;
    std::uint64_t i = 2;
    // Keeps i + 9, the component count and furthest single byte read from a frame header, inside
    // the data.
    while (i + 9 < v.size()) {
        std::uint32_t b = 0, m = 0, length = 0;
        v.U8(i, b);
        if (b != 0xFF) {  // the next segment is searched forward
            ++i;
            continue;
        }
        v.U8(i + 1, m);
        if (HasNoLength(m)) {
            i += 2;
            continue;
        }
        if (m == 0xD9) return frame;
        v.U16BE(i + 2, length);
        if (IsStartOfFrame(m)) {
            frame.found = true;
            frame.marker = m;
            v.U8(i + 4, frame.precision);
            v.U16BE(i + 5, frame.lines);
            v.U16BE(i + 7, frame.columns);
            v.U8(i + 9, frame.components);
            return frame;
        }
        if (length < 2) return frame;
        if (m == 0xEE && v.StartsWith(i + 4, "Adobe")) frame.adobe = true;
        // The length counts its own 2 bytes but not the marker: a segment at 2 with length 16 ends
        // at 2 + 2 + 16 = 20.
        i += 2 + std::uint64_t{length};
    }
    return frame;
}

bool IsEmbeddableFrame(const JpegFrame& frame) {
    return frame.found && frame.marker >= 0xC0 && frame.marker <= 0xC2 && frame.precision == 8 &&
           (frame.components == 1 || frame.components == 3 || frame.components == 4);
}

}  // namespace quillet
