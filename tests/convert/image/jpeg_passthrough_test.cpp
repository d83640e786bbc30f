/*
 * Checks the path by which a JPEG goes into a PDF unchanged: its frame header is found, that kind
 * of frame is judged fit for embedding or not, and the file is written. The first two steps run on
 * headers put together byte by byte with the helpers, so damaged input and odd segment orders need
 * no encoder. The last step takes a generated JPEG and reads the written PDF back to compare its
 * image stream with the input.
 */
#include "convert/jpeg_passthrough.h"

#include <gtest/gtest.h>

#include "image_bytes.h"
#include "jpeg_fixture.h"
#include "pdf_structure.h"
#include "platform/files.h"

namespace quillet {
namespace {

// A frame header segment: marker, precision, lines, columns, components.
std::string Sof(int marker, int precision, int lines, int columns, int components) {
    // The length 17 counts itself (2), precision (1), lines (2), columns (2), the component count
    // (1) and three component entries of 3 bytes (9). It stays 17 whatever `components` is. Both
    // sizes go high byte first.
    std::string s = {'\xFF', static_cast<char>(marker), 0, 17, static_cast<char>(precision),
                     static_cast<char>(lines >> 8), static_cast<char>(lines), static_cast<char>(columns >> 8),
                     static_cast<char>(columns), static_cast<char>(components)};
    // Nine of these bytes fill the component entries; the other six lie past the segment's stated
    // end.
    return s + std::string(15, '\x11');
}

std::string Segment(int marker, std::string_view payload) {
    // The stored length includes its own two bytes but not the marker, so a payload of 14 bytes
    // gives 16, written 00 10. A payload above 65533 bytes would not fit in the two bytes.
    std::size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)} +
           std::string(payload);
}

const std::string kSoi = "\xFF\xD8";

TEST(JpegFrameScanTest, FindsTheFirstFrameHeaderPastOtherSegments) {
    // The length is passed because the payload holds zero bytes, where a plain literal would end.
    const std::string app0 = Segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const std::string adobe = Segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\2", 12));
    // C4, C8 and CC lie between C0 and CF like the frame headers but are none, so a scanner that
    // accepts the whole range would stop here with the wrong marker.
    const std::string tables = Segment(0xC4, std::string(30, '\0')) + Segment(0xCC, "ab") + Segment(0xC8, "cd");
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
        bool adobe;
    } cases[] = {
        {"directly after SOI", kSoi + Sof(0xC0, 8, 16, 32, 3), true, false},
        {"after APP0, DHT, JPG and DAC", kSoi + app0 + tables + Sof(0xC0, 8, 16, 32, 3), true, false},
        {"after stray bytes and markers without length",
         kSoi + std::string("\x00\x12", 2) + "\xFF\xD0" + "\xFF\x01" + app0 + "zz" + Sof(0xC0, 8, 16, 32, 3), true, false},
        {"Adobe segment first", kSoi + adobe + Sof(0xC0, 8, 16, 32, 3), true, true},
        {"end of image first", kSoi + "\xFF\xD9" + Sof(0xC0, 8, 16, 32, 3), false, false},
        {"segment length below 2", kSoi + std::string("\xFF\xE1\x00\x01", 4) + Sof(0xC0, 8, 16, 32, 3), false, false},
        {"segment running past the end", kSoi + std::string("\xFF\xE1\x7F\xFF", 4) + Sof(0xC0, 8, 16, 32, 3), false, false},
        {"no start of image", "\xFF\xD9" + Sof(0xC0, 8, 16, 32, 3), false, false},
        {"under 12 bytes", kSoi + Sof(0xC0, 8, 16, 32, 3).substr(0, 9), false, false},
    };
    for (const auto& c : cases) {
        JpegFrame f = ScanJpegFrame(c.bytes);
        EXPECT_EQ(f.found, c.found) << c.name;
        EXPECT_EQ(f.adobe, c.adobe) << c.name;
        if (c.found) {
            EXPECT_EQ(f.marker, 0xC0u) << c.name;
            EXPECT_EQ(f.precision, 8u) << c.name;
            EXPECT_EQ(f.lines, 16u) << c.name;
            EXPECT_EQ(f.columns, 32u) << c.name;
            EXPECT_EQ(f.components, 3u) << c.name;
        }
    }
}

TEST(JpegFrameScanTest, OnlyHuffmanSequentialOrProgressive8BitFramesAreEmbeddable) {
    struct Case {
        int marker;
        int precision;
        int components;
        bool embeddable;
    } cases[] = {
        {0xC0, 8, 3, true},  {0xC1, 8, 3, true},  {0xC2, 8, 3, true},  {0xC0, 8, 1, true},
        {0xC0, 8, 4, true},  {0xC0, 8, 2, false}, {0xC0, 8, 5, false}, {0xC1, 12, 3, false},
        {0xC3, 8, 3, false}, {0xC5, 8, 3, false}, {0xC7, 8, 3, false}, {0xC9, 8, 3, false},
        {0xCA, 8, 3, false}, {0xCB, 8, 3, false}, {0xCD, 8, 3, false}, {0xCF, 8, 3, false},
    };
    for (const auto& c : cases) {
        JpegFrame f = ScanJpegFrame(kSoi + Sof(c.marker, c.precision, 16, 32, c.components));
        // Frames that may not be embedded must still be found: the scan reports the header, and
        // IsEmbeddableFrame alone decides.
        ASSERT_TRUE(f.found) << std::hex << c.marker;
        EXPECT_EQ(IsEmbeddableFrame(f), c.embeddable) << std::hex << c.marker << " " << c.precision << " " << c.components;
    }
}

TEST(JpegPassthroughTest, EmbedsOnlyWhenTheFrameStatesTheDecodedSize) {
    test::TempFolder folder;
    const std::string jpeg = test::MakeJpeg(test::JpegOptions{});  // 24 x 16
    struct Case {
        int width;
        int height;
        bool embedded;
    } cases[] = {{24, 16, true}, {16, 24, false}, {24, 17, false}, {0, 0, false}};
    int k = 0;
    for (const auto& c : cases) {
        // A new name for each case (out0.pdf, out1.pdf, ...) keeps the file of the accepted case
        // from being taken for output of a refused one.
        const std::u16string output = folder.File(u"out" + std::u16string(1, u'0' + k++) + u".pdf");
        SingleImage page;
        page.width = c.width;
        page.height = c.height;
        // 24 x 16 pixels at 96 dpi are 18 x 12 points.
        page.pageWidth = 18;
        page.pageHeight = 12;
        EXPECT_EQ(TryJpegPassthrough(jpeg, page, output).embeddable, c.embedded) << c.width << "x" << c.height;
        // A refusal must leave no file behind, not even an empty one.
        EXPECT_EQ(GetEntryType(output) == EntryType::File, c.embedded);
        if (c.embedded) {
            EXPECT_EQ(test::ImageStreamBytes(test::ReadBytes(output)), jpeg);
        }
    }
}

}  // namespace
}  // namespace quillet
