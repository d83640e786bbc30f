#pragma once
// Embedding a JPEG file unchanged as a /DCTDecode image.
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/single_image_pdf.h"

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

// Writes a JPEG file unchanged as the image of a new single-image PDF at
// `output`, provided its frame is embeddable and states exactly the decoded
// `page.width` x `page.height`. `bytes` is the whole file, or, when
// `page.file` brings the file, at least its segments up to the first scan.
// `page` also brings the page size, the orientation and the colour profile;
// the function fills in the encoding and components. A profile whose colours
// are not the frame's is left out.
struct JpegPassthrough {
    bool embeddable = false;  // false: nothing was written, decode the image instead
    ImagePdfWrite write;      // for an embeddable frame: whether the file was written
};
JpegPassthrough TryJpegPassthrough(std::string_view bytes, SingleImage page, const std::u16string& output);

}  // namespace quillet
