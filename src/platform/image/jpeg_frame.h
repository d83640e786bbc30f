#pragma once
// The frame header of a JPEG file as a plain marker scan finds it, without
// decoding anything.
#include <cstdint>
#include <string_view>

namespace quillet {

// What the marker scan finds before the first start-of-frame marker.
struct JpegFrame {
    bool found = false;            // a start-of-frame segment was reached
    std::uint32_t marker = 0;      // its code, 0xC0 to 0xCF
    std::uint32_t precision = 0;   // sample precision in bits
    std::uint32_t lines = 0;       // height
    std::uint32_t columns = 0;     // width
    std::uint32_t components = 0;
    bool adobe = false;            // an APP14 "Adobe" segment came first
};

// Scans the marker segments of `bytes` from the start-of-image marker to the
// first start-of-frame marker. `found` stays false for a file that is not a
// JPEG (under 12 bytes or no FF D8 at the start), that reaches the
// end-of-image marker or a segment length below 2 first, or that ends first.
JpegFrame ScanJpegFrame(std::string_view bytes);

// True for frames a PDF reader's DCT filter renders: baseline, extended or
// progressive Huffman coding (C0, C1, C2), 8-bit samples, 1, 3 or 4
// components.
bool IsEmbeddableFrame(const JpegFrame& frame);

}  // namespace quillet
