// The image stand-ins of the Windows build: decoding onto white, TIFF pages
// and PNG encoding through GDI+, JPEG headers from the frame-header scan.
#include <gtest/gtest.h>

#include <vector>

#include "gdiplus_fixtures.h"
#include "image_bytes.h"
#include "platform/image/icc_profile.h"
#include "platform/image/image_decoder.h"
#include "platform/image/image_metadata.h"
#include "platform/image/jpeg_header.h"
#include "platform/image/png_chunks.h"
#include "platform/image/png_writer.h"
#include "platform/image/tiff_pages.h"

namespace quillet {
namespace {

using test::Pixels;

// Gathers the rows without padding, the layout MaxDifferenceOnWhite expects: in an image 23 pixels
// wide, row 1 starts at byte 69. The image must not be empty, because the address of an element is
// taken for each row.
std::vector<std::uint8_t> RgbRows(const DecodedImage& image) {
    std::vector<std::uint8_t> rows(3 * static_cast<std::size_t>(image.Width()) * image.Height());
    for (int y = 0; y < image.Height(); ++y) image.WhiteRgbRow(y, &rows[3 * static_cast<std::size_t>(y) * image.Width()]);
    return rows;
}

// The other fields keep their defaults, so the page carries no resolution, orientation or profile
// tags.
test::TiffPageFixture Page(const Pixels& pixels) {
    test::TiffPageFixture page;
    page.pixels = pixels;
    return page;
}

// Since 53 is odd, the alpha runs through all 256 values before repeating: 0, 53, 106 and so on,
// with pixel 5 at 265 - 256 = 9. The 391 pixels of a 23 by 17 pattern therefore meet every alpha.
// Colours stay as they are even under alpha 0, so the decoder has to composite them away.
Pixels WithAlpha(Pixels p) {
    for (std::size_t i = 0; i < p.argb.size(); ++i) p.argb[i] = (p.argb[i] & 0xFFFFFF) | ((i * 53 % 256) << 24);
    return p;
}

TEST(GdiplusDecoderTest, DecodesEveryFormatOntoWhite) {
    const Pixels rgb = test::Pattern(23, 17);
    const Pixels alpha = WithAlpha(rgb);
    // Palette 0 is black, 1 is transparent, 2 is a colour.
    std::vector<std::uint8_t> indices(12);
    // Four columns against a cycle of three shift the colours by one from row to row, so swapped
    // rows would be noticed.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i % 3;
    Pixels gifPixels{4, 3, {}};
    // Index 1 is red in the palette but expected as transparent, hence white. A decoder that
    // ignored the transparent index would be off by 255 in green and blue.
    for (std::uint8_t i : indices) gifPixels.argb.push_back(i == 0 ? 0xFF000000u : i == 1 ? 0u : 0xFF3366CCu);
    struct Case {
        const char* name;
        std::string bytes;
        // A reference, so the pixels have to be named variables that outlive the table.
        const Pixels& expected;
        // Lossless opaque formats must match exactly. Blending with alpha may round differently by
        // one, and JPEG is lossy.
        int tolerance;
    } cases[] = {
        {"RGB PNG", test::PngFile(rgb, 2), rgb, 0},
        {"RGBA PNG", test::PngFile(alpha, 6), alpha, 1},
        {"BMP", test::BmpFile(rgb, 3780), rgb, 0},
        {"TIFF", test::TiffFile({Page(rgb)}), rgb, 0},
        {"GIF with a transparent index", test::MakeGif(4, 3, {0x000000, 0xFF0000, 0x3366CC}, {indices}, 1),
         gifPixels, 0},
        {"JPEG", test::EncodeWithGdiplus(rgb, L"image/jpeg"), rgb, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(c.bytes, image));
        // The size has to be settled first: MaxDifferenceOnWhite returns -1 for a wrong number of
        // bytes, which would pass the upper bound below.
        ASSERT_EQ(image.Width(), c.expected.width);
        ASSERT_EQ(image.Height(), c.expected.height);
        EXPECT_LE(test::MaxDifferenceOnWhite(c.expected, RgbRows(image)), c.tolerance);
        EXPECT_FALSE(image.IsGrey());
    }
}

TEST(GdiplusDecoderTest, DecodesTiffPagesByIndex) {
    const std::string tiff = test::TiffFile({Page(test::Pattern(6, 5)), Page(test::Pattern(3, 2))});
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(tiff, image, 1));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(test::MaxDifferenceOnWhite(test::Pattern(3, 2), RgbRows(image)), 0);
    // Indices count from zero, so 2 is past the end of a two-page file. The image still holds page
    // 1 from the call above and must be emptied by the failure.
    EXPECT_FALSE(DecodeImage(tiff, image, 2));
    EXPECT_TRUE(image.IsNull());
    // A PNG has a single image, so only index 0 can succeed.
    EXPECT_FALSE(DecodeImage(test::PngFile(test::Pattern(3, 2), 2), image, 1));
}

TEST(GdiplusDecoderTest, ReportsGreySourcesAndReadsTheirRowsAsGrey) {
    const Pixels grey = test::GreyPattern(9, 7);
    // Only the first file is stored as grey. The other two hold three equal channels per pixel and
    // must be reported as grey all the same.
    for (const std::string& bytes : {test::PngFile(grey, 0), test::PngFile(grey, 2), test::BmpFile(grey, 0)}) {
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(bytes, image));
        EXPECT_TRUE(image.IsGrey());
        std::vector<std::uint8_t> row(9);
        image.WhiteGreyRow(3, row.data());
        // The three channels are equal, so the lowest byte stands for the grey value.
        for (int x = 0; x < 9; ++x) EXPECT_EQ(row[x], grey.At(x, 3) & 0xFF);
    }
}

TEST(GdiplusDecoderTest, RefusesWhatIsNoImageAndAbsurdSizes) {
    DecodedImage image;
    const std::string png = test::PngFile(test::Pattern(4, 4), 2);
    const std::string huge = test::ReplacePngChunk(png, "IHDR", nullptr);  // no header at all
    // A header that promises 60000 * 60000 * 3 bytes, about 10.8 GB, with only 20 bytes of image
    // data behind it.
    std::string absurd = test::AssemblePng(60000, 60000, 8, 2, std::string(20, '\0'));
    // The signature and the header chunk take 33 bytes, so a cut at 40 falls inside the next
    // chunk.
    for (const std::string& bytes : {std::string(), std::string("not an image"), png.substr(0, 40), huge, absurd}) {
        EXPECT_FALSE(DecodeImage(bytes, image));
        EXPECT_TRUE(image.IsNull());
    }
}

TEST(GdiplusPngWriterTest, WritesRgbAndGreyRowsThatDecodeBackExactly) {
    const Pixels rgb = test::Pattern(31, 9), grey = test::GreyPattern(31, 9);
    for (int colours : {3, 1}) {
        SCOPED_TRACE(colours);
        const Pixels& source = colours == 3 ? rgb : grey;
        std::string png;
        // The callback fills one row at a time, with one or three bytes per pixel depending on the
        // channel count.
        ASSERT_TRUE(WritePng(source.width, source.height, colours,
                             [&](int y, std::uint8_t* row) {
                                 for (int x = 0; x < source.width; ++x) {
                                     const std::uint32_t c = source.At(x, y);
                                     if (colours == 1) {
                                         row[x] = c & 0xFF;
                                     } else {
                                         // Storing into a byte keeps the low eight bits, so the
                                         // alpha left above the shifted red falls away.
                                         row[3 * x] = c >> 16, row[3 * x + 1] = c >> 8, row[3 * x + 2] = c;
                                     }
                                 }
                             },
                             png));
        // The file is examined in its stored form first, then decoded, so a wrong channel count is
        // caught even where the decoded pixels would look right.
        PngImageData form;
        ASSERT_TRUE(CollectPngImageData(png, form));
        EXPECT_TRUE(form.wellFormed);
        EXPECT_EQ(FlateColours(form), colours);
        EXPECT_TRUE(CheckPngRows(form.data, form.width, form.height, colours));
        DecodedImage back;
        ASSERT_TRUE(DecodeImage(png, back));
        // RgbRows delivers three channels for the one-channel file too, so one comparison serves
        // both rounds.
        EXPECT_EQ(test::MaxDifferenceOnWhite(source, RgbRows(back)), 0);
    }
    std::string png;
    // A width of zero and a channel count of two are both refused.
    EXPECT_FALSE(WritePng(0, 5, 3, [](int, std::uint8_t*) {}, png));
    EXPECT_FALSE(WritePng(5, 5, 2, [](int, std::uint8_t*) {}, png));
}

TEST(GdiplusTiffPagesTest, ListsEachPageWithItsOwnValuesAndSkipsThumbnails) {
    std::vector<test::TiffPageFixture> pages(4);
    pages[0] = {test::Pattern(10, 8), 300, 300, 2, 6, test::DisplayP3Profile(), false};
    pages[1] = {test::Pattern(3, 2), 0, 0, 2, 0, {}, true};  // a thumbnail of the first page
    pages[2] = {test::Pattern(6, 6), 100, 50, 3, 0, {}, false};
    pages[3] = {test::Pattern(5, 9), 72, 72, 1, 8, {}, false};
    // Four directories go in and three pages come out, each still numbered by its place in the
    // file: 0, 2 and 3.
    const TiffPages tiff = ReadTiffPages(test::TiffFile(pages));
    ASSERT_EQ(tiff.pages.size(), 3u);
    EXPECT_FALSE(tiff.damagedAfter);
    EXPECT_EQ(tiff.pages[0].directory, 0);
    EXPECT_DOUBLE_EQ(tiff.pages[0].resolution.x, 300);
    EXPECT_EQ(tiff.pages[0].orientation, 6);
    EXPECT_EQ(tiff.pages[0].iccProfile, test::DisplayP3Profile());
    EXPECT_EQ(IccProfileComponents(tiff.pages[0].iccProfile), 3);
    EXPECT_EQ(tiff.pages[1].directory, 2);
    // The fixture gives 100 by 50 per centimetre, and the reader reports per inch: 100 * 2.54 =
    // 254 and 50 * 2.54 = 127.
    EXPECT_DOUBLE_EQ(tiff.pages[1].resolution.x, 254);
    EXPECT_DOUBLE_EQ(tiff.pages[1].resolution.y, 127);
    // This page has no orientation tag, so the upright default of 1 applies.
    EXPECT_EQ(tiff.pages[1].orientation, 1);
    EXPECT_EQ(tiff.pages[2].directory, 3);
    EXPECT_DOUBLE_EQ(tiff.pages[2].resolution.x, 0);  // no unit of length
    EXPECT_EQ(tiff.pages[2].orientation, 8);

    const ImageMetadata metadata = ReadImageMetadata(test::TiffFile(pages));
    ASSERT_EQ(metadata.pages.size(), 3u);
    // The index is the directory number, not the position in the list, which would be 2.
    EXPECT_EQ(metadata.pages[2].index, 3);
    EXPECT_TRUE(ReadTiffPages("II*\0 not really").pages.empty());
}

TEST(JpegHeaderScanTest, ReadsSizeAndComponentsFromTheFrameHeader) {
    const std::string jpeg = test::EncodeWithGdiplus(test::Pattern(21, 13), L"image/jpeg");
    JpegHeader header;
    ASSERT_TRUE(ReadJpegHeader(jpeg, header));
    EXPECT_EQ(header.width, 21);
    EXPECT_EQ(header.height, 13);
    EXPECT_EQ(header.components, 3);
    std::string noHeight = jpeg;
    test::PatchJpegFrame(noHeight, 0xC0, -1, 0);
    EXPECT_FALSE(ReadJpegHeader(noHeight, header));
    EXPECT_FALSE(ReadJpegHeader(test::PngFile(test::Pattern(2, 2), 2), header));
    // A frame header for three components takes 19 bytes with its marker. After the two bytes of
    // SOI it cannot be complete within 20.
    EXPECT_FALSE(ReadJpegHeader(jpeg.substr(0, 20), header));
}

}  // namespace
}  // namespace quillet
