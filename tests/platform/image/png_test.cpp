/*
 * Tests the PNG writer and the chunk reader, partly against each other. Written files are decoded
 * by Qt, as an independent judge of the pixels, and then taken apart by CollectPngImageData. That
 * function returns false when the chunks cannot be walked; a file that can be walked but breaks
 * the rules still yields its data, with wellFormed false. The collected IDAT bytes then go to
 * CheckPngRows, which inflates them and compares the rows with the expected size, while
 * FlateColours judges the form from the header.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>

#include "image_fixtures.h"
#include "platform/image/png_chunks.h"
#include "platform/image/png_writer.h"

namespace quillet {
namespace {

using test::AssemblePng;
using test::PatternImage;

// compressBound gives an upper limit, and compress replaces size with the length really written.
// Without the resize the spare zero bytes would follow the stream as extra data.
std::string Zlib(std::string_view raw) {
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    out.resize(size);
    return out;
}

// Rows of a w x h RGB image, filter type 0, every byte `value`.
std::string RawRows(int w, int h, char value, char filter = 0) {
    // A row takes 1 + 3 * w bytes, so a 4 x 3 image makes 3 * 13 = 39.
    std::string rows;
    for (int y = 0; y < h; ++y) rows += filter + std::string(3 * w, value);
    return rows;
}

std::string EncodePattern(const QImage& pattern) {
    std::string png;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so need a void
    // function.
    EXPECT_TRUE(WriteRgbPng(pattern.width(), pattern.height(),
                            [&](int y, std::uint8_t* rgb) {
                                for (int x = 0; x < pattern.width(); ++x) {
                                    QRgb p = pattern.pixel(x, y);
                                    rgb[3 * x] = qRed(p), rgb[3 * x + 1] = qGreen(p), rgb[3 * x + 2] = qBlue(p);
                                }
                            },
                            png));
    return png;
}

TEST(PngWriterTest, WritesTruecolourRowsThatDecodersReadBackExactly) {
    const QImage pattern = PatternImage(37, 23);
    const std::string png = EncodePattern(pattern);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(test::MaxChannelDifference(decoded, pattern), 0);

    PngImageData data;
    ASSERT_TRUE(CollectPngImageData(png, data));
    EXPECT_TRUE(data.wellFormed);
    EXPECT_TRUE(IsRgb8NonInterlaced(data));
    EXPECT_EQ(data.width, 37u);
    EXPECT_EQ(data.height, 23u);
    EXPECT_FALSE(data.transparency);
    EXPECT_TRUE(CheckPngRows(data.data, 37, 23, 3));
}

TEST(PngWriterTest, WritesGreyRowsThatDecodersReadBackExactly) {
    const QImage grey = PatternImage(19, 7, QImage::Format_Grayscale8);
    std::string png;
    // Copies 19 bytes and not the whole scan line, which QImage pads to a multiple of 4, here 20.
    ASSERT_TRUE(WritePng(19, 7, 1,
                         [&](int y, std::uint8_t* row) { std::copy(grey.constScanLine(y), grey.constScanLine(y) + 19, row); },
                         png));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(decoded.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(test::MaxChannelDifference(decoded, grey), 0);
    PngImageData data;
    ASSERT_TRUE(CollectPngImageData(png, data));
    EXPECT_EQ(FlateColours(data), 1);
    EXPECT_TRUE(CheckPngRows(data.data, 19, 7, 1));
    // With one channel the 7 rows take 7 * 20 = 140 bytes; three channels would need 7 * 58 = 406,
    // so the same data must fail.
    EXPECT_FALSE(CheckPngRows(data.data, 19, 7, 3));
    EXPECT_FALSE(WritePng(19, 7, 2, [](int, std::uint8_t*) {}, png));
}

TEST(PngWriterTest, RefusesEmptySizes) {
    // Starts with content, so that the last check shows a refused call clearing the output.
    std::string png = "x";
    auto rows = [](int, std::uint8_t*) {};
    EXPECT_FALSE(WriteRgbPng(0, 5, rows, png));
    EXPECT_FALSE(WriteRgbPng(5, -1, rows, png));
    EXPECT_TRUE(png.empty());
}

TEST(PngChunksTest, CollectsImageDataAcrossChunksAndJudgesTheStructure) {
    const std::string zlib = Zlib(RawRows(4, 3, 'a'));
    // The stream is split inside its compressed data, so the pieces are of use only when joined.
    // The cases in the table must yield the whole stream, even those that are not well formed.
    const std::string a = zlib.substr(0, 5), b = zlib.substr(5);
    const std::string sig("\x89PNG\r\n\x1A\n", 8), ihdr = test::PngChunk("IHDR", test::PngHeader(4, 3, 8, 2));
    const std::string text = test::PngChunk("tEXt", std::string("k\0v", 3)), iend = test::PngChunk("IEND", "");
    std::string badCrc = test::PngChunk("IDAT", b);
    badCrc.back() ^= 1;
    struct Case {
        const char* name;
        std::string png;
        bool wellFormed;
    } cases[] = {
        {"two IDAT chunks, data after IEND", sig + ihdr + test::PngChunk("IDAT", a) + test::PngChunk("IDAT", b) + iend + "junk", true},
        {"text between header and data", sig + ihdr + text + test::PngChunk("IDAT", a) + test::PngChunk("IDAT", b) + iend, true},
        {"data interrupted by another chunk", sig + ihdr + test::PngChunk("IDAT", a) + text + test::PngChunk("IDAT", b) + iend, false},
        {"a wrong checksum", sig + ihdr + test::PngChunk("IDAT", a) + badCrc + iend, false},
        {"no IEND", sig + ihdr + test::PngChunk("IDAT", a) + test::PngChunk("IDAT", b) + text, false},
        {"header not first", sig + text + ihdr + test::PngChunk("IDAT", a) + test::PngChunk("IDAT", b) + iend, false},
    };
    for (const auto& c : cases) {
        PngImageData data;
        ASSERT_TRUE(CollectPngImageData(c.png, data)) << c.name;
        EXPECT_EQ(data.data, zlib) << c.name;
        EXPECT_EQ(data.wellFormed, c.wellFormed) << c.name;
        EXPECT_EQ(data.width, 4u) << c.name;
    }
    // A chunk after IEND is never read.
    PngImageData data;
    ASSERT_TRUE(CollectPngImageData(sig + ihdr + test::PngChunk("IDAT", a) + iend + test::PngChunk("IDAT", b), data));
    EXPECT_EQ(data.data, a);
}

TEST(PngChunksTest, WalkFailuresAndFormChecks) {
    std::string zlib = Zlib(RawRows(4, 3, 'a'));
    const std::string good = AssemblePng(4, 3, 8, 2, zlib);
    PngImageData data;

    // The signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 + 4 = 25, so 33 is the least that
    // can be walked.
    EXPECT_FALSE(CollectPngImageData(good.substr(0, 32), data)) << "under 33 bytes";
    std::string badSignature = good;
    badSignature[1] = 'Q';
    EXPECT_FALSE(CollectPngImageData(badSignature, data));
    std::string hugeLength = good;
    // Byte 8 is the highest of the big-endian length, which turns 13 into 0x7F00000D.
    hugeLength[8] = '\x7F';  // IHDR length past the file
    EXPECT_FALSE(CollectPngImageData(hugeLength, data));
    // Steps back over the length field to the start of the chunk; 10 bytes from there keep the
    // length, the type and 2 bytes of data.
    std::size_t idat = good.find("IDAT") - 4;
    EXPECT_FALSE(CollectPngImageData(good.substr(0, idat + 10), data)) << "IDAT data past the end";

    // The expected number is the channel count, or 0 for a form that is not accepted. The cases
    // with data share one stream although it does not fit the 8-bit grey size, for instance,
    // because the rows are not counted here.
    struct FormCase {
        const char* name;
        std::string png;
        int colours;
    } cases[] = {
        {"16-bit", AssemblePng(4, 3, 16, 2, zlib), 0},
        {"palette", AssemblePng(4, 3, 8, 3, zlib), 0},
        {"interlaced", AssemblePng(4, 3, 8, 2, zlib, 1), 0},
        {"no data", AssemblePng(4, 3, 8, 2, ""), 0},
        {"grey with alpha", AssemblePng(4, 3, 8, 4, zlib), 0},
        {"4-bit grey", AssemblePng(4, 3, 4, 0, zlib), 0},
        {"8-bit grey", AssemblePng(4, 3, 8, 0, zlib), 1},
        {"8-bit truecolour", good, 3},
    };
    for (const auto& c : cases) {
        // The same object serves all cases, so data left over from the file before would make the
        // "no data" case fail.
        ASSERT_TRUE(CollectPngImageData(c.png, data)) << c.name;
        EXPECT_EQ(FlateColours(data), c.colours) << c.name;
        EXPECT_EQ(IsRgb8NonInterlaced(data), c.colours == 3) << c.name;
    }

    const std::string trns = std::string(6, '\0');
    ASSERT_TRUE(CollectPngImageData(test::ReplacePngChunk(good, "tRNS", &trns), data));
    EXPECT_TRUE(data.transparency);
    // An empty IEND chunk is 12 bytes: length, type and CRC. Without it the data is still
    // collected.
    ASSERT_TRUE(CollectPngImageData(good.substr(0, good.size() - 12), data));
    EXPECT_FALSE(data.wellFormed) << "no IEND";
}

// Three rows of 13 bytes must come out, 39 in total: 26 and 40 both fail. PNG defines filter types
// 0 to 4, which makes 5 the first unknown one.
TEST(PngChunksTest, RowCheckInflatesAndCountsExactly) {
    struct Case {
        const char* name;
        std::string zlib;
        bool ok;
    } cases[] = {
        {"exact rows", Zlib(RawRows(4, 3, 'a')), true},
        {"every filter type", Zlib(RawRows(4, 1, 'a', 0) + RawRows(4, 1, 'a', 4) + RawRows(4, 1, 'a', 2)), true},
        {"unknown filter type", Zlib(RawRows(4, 2, 'a') + RawRows(4, 1, 'a', 5)), false},
        {"one row short", Zlib(RawRows(4, 2, 'a')), false},
        {"one byte long", Zlib(RawRows(4, 3, 'a') + "x"), false},
        {"truncated stream", Zlib(RawRows(4, 3, 'a')).substr(0, 8), false},
        {"not zlib", "garbage data here", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPngRows(c.zlib, 4, 3, 3), c.ok) << c.name;

    std::string damaged = Zlib(RawRows(4, 3, 'a'));
    // The rows still inflate to the right bytes, so the checksum alone must cause the refusal.
    damaged[damaged.size() - 1] ^= 1;  // the Adler-32 checksum
    EXPECT_FALSE(CheckPngRows(damaged, 4, 3, 3));
}

}  // namespace
}  // namespace quillet
