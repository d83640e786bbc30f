/*
 * Checks which JPEG frames ReadJpegHeader accepts and what it reports about them. Accepted files
 * come straight from MakeJpeg and must give back the size and component count they were made with.
 * Refused ones are mostly the same decodable file with its frame header patched or its end cut
 * off, and they must give false and a width of 0.
 */
#include "platform/image/jpeg_header.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"

namespace quillet {
namespace {

using test::JpegOptions;
using test::MakeJpeg;

// Neither 33 nor 17 is a multiple of 8 and they differ, so a size rounded up to whole blocks or
// swapped axes would show.
JpegOptions Options(int components, bool progressive = false, bool arithmetic = false) {
    JpegOptions s;
    s.width = 33;
    s.height = 17;
    s.components = components;
    s.progressive = progressive;
    s.arithmetic = arithmetic;
    return s;
}

TEST(JpegHeaderTest, ReadsSizeAndComponentsOfFramesLibjpegDecodes) {
    struct Case {
        const char* name;
        JpegOptions options;
    } cases[] = {
        {"grey", Options(1)},
        {"RGB", Options(3)},
        {"CMYK", Options(4)},
        {"progressive", Options(3, true)},
        {"arithmetic coding", Options(3, false, true)},
    };
    for (const auto& c : cases) {
        JpegHeader h;
        ASSERT_TRUE(ReadJpegHeader(MakeJpeg(c.options), h)) << c.name;
        EXPECT_EQ(h.width, 33) << c.name;
        EXPECT_EQ(h.height, 17) << c.name;
        EXPECT_EQ(h.components, c.options.components) << c.name;
    }
}

TEST(JpegHeaderTest, RefusesWhatLibjpegCannotDecodeWithoutExiting) {
    std::string twelveBit = MakeJpeg(Options(3));
    test::PatchJpegFrame(twelveBit, 0xC1, 12);
    std::string lossless = MakeJpeg(Options(3));
    test::PatchJpegFrame(lossless, 0xC3);
    std::string hierarchical = MakeJpeg(Options(3));
    test::PatchJpegFrame(hierarchical, 0xC5);
    std::string noHeight = MakeJpeg(Options(3));
    // A frame height of 0 means that a DNL marker after the first scan will give the number of
    // lines.
    test::PatchJpegFrame(noHeight, 0xC0, -1, 0);
    const std::string good = MakeJpeg(Options(3));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"12-bit samples", twelveBit},
        {"lossless", lossless},
        {"hierarchical", hierarchical},
        {"height left to a DNL marker", noHeight},
        {"cut before the frame header", good.substr(0, 100)},
        {"start-of-image only", "\xFF\xD8"},
        {"not a JPEG", "\x89PNG\r\n\x1A\n and more"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        JpegHeader h;
        EXPECT_FALSE(ReadJpegHeader(c.bytes, h)) << c.name;
        // A refused file must not leave a half-filled header behind.
        EXPECT_EQ(h.width, 0) << c.name;
    }
}

}  // namespace
}  // namespace quillet
