/*
 * Checks DecodeImage against small images built in memory, and reads the pixels back through
 * WhiteRgbRow and WhiteGreyRow. Rows() turns a decoded image into a QImage, so the tests compare
 * what a caller of the row readers would get, with alpha already laid over white. The first test
 * decodes on a worker thread with no Qt application object, and the next ones choose TIFF pages by
 * index or directory offset. The memory test uses hand-made WebP and JPEG headers, since
 * DecoderWorkingBytes needs no pixel data. The last tests cover compositing, grey detection and
 * refusal of damaged or oversized input.
 */
#include "platform/image/image_decoder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

#include "image_fixtures.h"
#include "platform/image/decode_memory.h"
#include "platform/image/image_metadata.h"

namespace quillet {
namespace {

using test::PatternImage;

// The decoded image as 8-bit RGB through WhiteRgbRow.
QImage Rows(const DecodedImage& image) {
    // RGB888 takes three bytes a pixel, but QImage pads its rows to four-byte boundaries: 5 pixels
    // are 15 bytes in a 16-byte row. Rows are therefore written one by one through scanLine, not
    // as a single block.
    QImage out(image.Width(), image.Height(), QImage::Format_RGB888);
    for (int y = 0; y < image.Height(); ++y) image.WhiteRgbRow(y, out.scanLine(y));
    return out;
}

std::string Png(QImage image) { return test::EncodeWithQt(image, "png"); }

std::string Jpeg(int width, int height) {
    test::JpegOptions options;
    options.width = width;
    options.height = height;
    return test::MakeJpeg(options);
}

// The decoder runs on the conversion worker's thread, and the command-line
// front end creates no Qt application object: every format must decode there.
TEST(ImageDecoderTest, DecodesEveryFormatOnAPlainThreadWithoutAQtApplication) {
    // This is a precondition of the test: with an application object in the process, a successful
    // decode would not show that the decoder can do without one.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    ASSERT_TRUE(ImageDecoderAvailable()) << "the Qt decoder module was not found";
    const QImage pattern = PatternImage(20, 14);
    // Every index is 1, so the whole GIF frame has the second palette colour, (10, 200, 30).
    const std::vector<std::uint8_t> indices(20 * 14, 1);
    struct Case {
        const char* name;
        std::string bytes;
        // Largest channel difference allowed from the pattern. A negative value marks a case that
        // does not hold the pattern and is judged by one pixel instead.
        int tolerance;
    };
    // Lossless formats must match exactly, while JPEG may differ by up to 24 in a channel. The GIF
    // is drawn from its own palette, hence its -1.
    const std::vector<Case> cases = {
        {"PNG", Png(pattern), 0},
        {"BMP", test::MakeBmp(pattern, 0, 0), 0},
        {"TIFF", test::MakeTiff({pattern}, 0, 0, 2), 0},
        {"JPEG", Jpeg(20, 14), 24},
        {"GIF", test::MakeGif(20, 14, {qRgb(0, 0, 0), qRgb(10, 200, 30)}, {indices}), -1},
    };
    // The starting values stand for a failed decode: a case skipped by the worker keeps width 0
    // and difference -2, and both fail the checks below.
    std::vector<int> widths(cases.size(), 0), differences(cases.size(), -2);
    // The worker only fills the slots of its case index. The vectors have their full size
    // beforehand, and they are read only after join, so no lock is needed.
    std::thread worker([&] {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            DecodedImage image;
            if (!DecodeImage(cases[k].bytes, image)) continue;
            widths[k] = image.Width();
            // The GIF result is mapped onto the same scale: 0 for the right colour, 99 for a wrong
            // one, which is over its limit of 0.
            differences[k] = cases[k].tolerance >= 0 ? test::MaxChannelDifference(Rows(image), pattern)
                                                     : (Rows(image).pixel(3, 3) == qRgb(10, 200, 30) ? 0 : 99);
        }
    });
    worker.join();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(widths[k], 20) << cases[k].name;
        EXPECT_GE(differences[k], 0) << cases[k].name;
        // The GIF's tolerance of -1 is raised to 0 here; otherwise no difference could satisfy
        // both this check and the one before it.
        EXPECT_LE(differences[k], std::max(cases[k].tolerance, 0)) << cases[k].name;
    }
}

// Pages of a TIFF are asked for by index; other multi-frame files (an
// animation) give their first frame.
TEST(ImageDecoderTest, DecodesTiffPagesByIndexAndTheFirstFrameOfOtherFiles) {
    // The pages differ in size and in colour, so both the width and one pixel tell which page was
    // decoded.
    QImage r(8, 6, QImage::Format_RGB32), b(5, 9, QImage::Format_RGB32);
    r.fill(qRgb(255, 0, 0));
    b.fill(qRgb(0, 0, 255));
    const std::string twoPages = test::MakeTiff({r, b}, 0, 0, 2);
    DecodedImage tiff;
    ASSERT_TRUE(DecodeImage(twoPages, tiff));
    EXPECT_EQ(tiff.Width(), 8);
    EXPECT_EQ(Rows(tiff).pixel(0, 0), qRgb(255, 0, 0));
    // The same DecodedImage is used again, so the second page must replace the size and pixels of
    // the first.
    ASSERT_TRUE(DecodeImage(twoPages, tiff, 1));
    EXPECT_EQ(tiff.Width(), 5);
    EXPECT_EQ(Rows(tiff).pixel(0, 0), qRgb(0, 0, 255));
    // With two pages the valid indices are 0 and 1. One past the end and a negative index must
    // fail, not fall back on another page.
    EXPECT_FALSE(DecodeImage(twoPages, tiff, 2));
    EXPECT_FALSE(DecodeImage(twoPages, tiff, -1));

    DecodedImage gif;
    // Frame one is all index 0 and frame two all index 1, so a green pixel proves that the first
    // frame was taken.
    const std::vector<std::uint8_t> first(4 * 4, 0), second(4 * 4, 1);
    ASSERT_TRUE(DecodeImage(test::MakeGif(4, 4, {qRgb(0, 128, 0), qRgb(200, 0, 200)}, {first, second}), gif));
    EXPECT_EQ(Rows(gif).pixel(1, 1), qRgb(0, 128, 0));
}

// A page asked for by its directory's offset is the same page, in both byte
// orders and in a BigTIFF; an offset that leads to no directory falls back on
// the index.
TEST(ImageDecoderTest, DecodesATiffPageStraightFromItsDirectoryOffset) {
    // Page k is 4 + k pixels wide and has its own colour, so a mix-up of pages shows in either
    // check.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255)};
    std::vector<test::TiffPageOptions> pages(3);
    for (int k = 0; k < 3; ++k) {
        pages[k].image = QImage(4 + k, 3, QImage::Format_RGB32);
        pages[k].image.fill(colours[k]);
    }
    // Letters of libtiff's open mode: l for little-endian, b for big-endian, 8 for BigTIFF, whose
    // offsets are 64 bits wide.
    for (const char* mode : {"wl", "wb", "w8"}) {
        SCOPED_TRACE(mode);
        const std::string tiff = test::MakeTiffPages(pages, mode);
        const ImageMetadata metadata = ReadImageMetadata(tiff);
        ASSERT_EQ(metadata.pages.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const ImagePageInfo& page = metadata.pages[k];
            // The offset from the metadata reader is compared with the fixture's before it is
            // used. A wrong one could otherwise go unnoticed, because the decoder would fall back
            // on the index.
            EXPECT_EQ(page.tiffDirectory, test::TiffDirectoryOffset(tiff, k));
            DecodedImage image;
            ASSERT_TRUE(DecodeImage(tiff, image, page.index, page.tiffDirectory));
            EXPECT_EQ(image.Width(), 4 + k);
            EXPECT_EQ(Rows(image).pixel(1, 1), colours[k]);
        }
        // Three ways to miss a directory: offset 3 lies inside the file header, size - 2 leaves no
        // room for a directory, and 2^40 is far past the end. Index 2 is asked for, so falling
        // back on the first page would show the wrong colour.
        for (std::uint64_t wrong : {std::uint64_t{3}, std::uint64_t{tiff.size() - 2}, std::uint64_t{1} << 40}) {
            DecodedImage image;
            ASSERT_TRUE(DecodeImage(tiff, image, 2, wrong)) << wrong;
            EXPECT_EQ(Rows(image).pixel(1, 1), colours[2]) << wrong;
        }
    }
}

// Little-endian, lowest byte first, as RIFF needs: Le(10, 4) gives 0A 00 00 00.
std::string Le(std::uint64_t v, int bytes) {
    std::string out;
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
    return out;
}
// Big-endian, as in JPEG segments: 800 is 0x0320 and gives 03 20. Only the low 16 bits are kept.
std::string Be16(std::uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// The headers of a WebP file: a lossless bitstream of the given size, or an
// extended file with the chunks given.
std::string LosslessWebp(std::uint32_t width, std::uint32_t height) {
    // After the signature byte 0x2F, width - 1 and height - 1 take 14 bits each, width lowest. For
    // 1000 x 800 that is 999 | 799 << 14 = 0xC7C3E7, stored as E7 C3 C7 00. A side above 16384
    // would spill out of its field.
    std::string data = "\x2F" + Le((width - 1) | (std::uint64_t{height - 1} << 14), 4) + std::string(8, '\0');
    std::string chunk = "VP8L" + Le(data.size(), 4) + data;
    // The RIFF size counts what follows it, so the 4 bytes of "WEBP" are included and the first 8
    // bytes of the file are not.
    return "RIFF" + Le(4 + chunk.size(), 4) + "WEBP" + chunk;
}
std::string ExtendedWebp(std::uint32_t flags, std::uint32_t width, std::uint32_t height, const std::string& chunks) {
    // The VP8X payload is 10 bytes: four of flags, then width - 1 and height - 1 in three bytes
    // each. 1000 is stored as E7 03 00.
    std::string vp8x = "VP8X" + Le(10, 4) + Le(flags, 4) + Le(width - 1, 3) + Le(height - 1, 3);
    return "RIFF" + Le(4 + vp8x.size() + chunks.size(), 4) + "WEBP" + vp8x + chunks;
}
// A JPEG's frame and first scan headers (no data): 4:2:0 colour.
std::string JpegHeaders(std::uint32_t frameMarker, std::uint32_t width, std::uint32_t height, int scanComponents) {
    // Precision, then height before width, then three components of id, sampling and table number.
    // Sampling 0x22 against 0x11 gives the first component twice the resolution of the others both
    // ways. The explicit length 10 keeps the string from ending at its zero byte.
    std::string frame = "\x08" + Be16(height) + Be16(width) + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    std::string scan = std::string(1, static_cast<char>(scanComponents));
    for (int c = 1; c <= scanComponents; ++c) scan += std::string(1, static_cast<char>(c)) + "\x00";
    scan += std::string("\x00\x3F\x00", 3);
    // A segment length includes its own two bytes: the 15 bytes of frame data are announced as 17.
    return "\xFF\xD8\xFF" + std::string(1, static_cast<char>(frameMarker)) + Be16(2 + frame.size()) + frame +
           "\xFF\xDA" + Be16(2 + scan.size()) + scan + std::string(16, '\x55') + "\xFF\xD9";
}

// Decoders that keep a second copy of the image beside it: what they keep is
// read from the headers and counted against the limit, before anything is
// decoded.
TEST(ImageDecoderTest, WhatTheDecoderKeepsBesideTheImageCountsAgainstTheLimit) {
    const std::string lossless = LosslessWebp(1000, 800);
    // Flag 0x10 announces alpha and 0x02 below announces animation. The chunk payloads are mere
    // filler, as the sizes come from the headers.
    const std::string lossy = ExtendedWebp(0x10, 1000, 800, "ALPH" + Le(2, 4) + "xx" + "VP8 " + Le(2, 4) + "yy");
    const std::string animated = ExtendedWebp(0x02, 1000, 800, "ANIM" + Le(6, 4) + std::string(6, '\0'));
    // The RIFF size 14 is "WEBP" (4), the chunk's name and length (8) and its two bytes of data.
    const std::string plainLossy = "RIFF" + Le(14, 4) + "WEBPVP8 " + Le(2, 4) + "yy";
    struct Case {
        const char* what;
        std::string bytes;
        // Bytes expected beside the decoded image. For WebP this is the file itself plus any
        // per-pixel copies; for a JPEG held as coefficients the sides are first rounded up to
        // whole blocks, so 1000 becomes 63 x 16 = 1008 and the sum is 2,419,200.
        std::uint64_t working;
    } cases[] = {
        {"lossless WebP: an ARGB copy", lossless, lossless.size() + 4 * 1000 * 800},
        {"lossy WebP with alpha: the alpha plane, decoded the lossless way", lossy, lossy.size() + 4 * 1000 * 800},
        {"animated WebP: frame, its decoding and the canvas", animated, animated.size() + 12 * 1000 * 800},
        {"lossy WebP: the file only", plainLossy, plainLossy.size()},
        // 4:2:0 in 16 x 16 blocks: 1008 x 800 luma samples and two quarters,
        // two bytes each.
        {"progressive JPEG: every coefficient", JpegHeaders(0xC2, 1000, 800, 1), 2 * (1008 * 800 + 2 * 504 * 400)},
        {"JPEG in one scan per component", JpegHeaders(0xC0, 1000, 800, 1), 2 * (1008 * 800 + 2 * 504 * 400)},
        {"baseline JPEG in one scan: rows as they come", JpegHeaders(0xC0, 1000, 800, 3), 0},
        {"PNG: rows as they come", Png(PatternImage(40, 30)), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DecoderWorkingBytes(c.bytes), c.working) << c.what;

    // Headers whose decoding would pass the limit are refused as they are:
    // the pixels alone would fit.
    for (const std::string& bytes : {LosslessWebp(16383, 16383), JpegHeaders(0xC2, 16000, 16000, 3)}) {
        // The lossless WebP would need 4 x 16383 x 16383 = 1,073,610,756 bytes beside its pixels,
        // and the JPEG 768,000,000 for its coefficients.
        DecodedImage image;
        EXPECT_FALSE(DecodeImage(bytes, image));
    }
    // A real lossless WebP of a reasonable size still decodes.
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(qRgb(20, 140, 230));
    const std::string webp = test::EncodeWithQt(small, "webp", 100);
    // The first chunk's name stands at byte 12, after "RIFF", the size and "WEBP". Without this
    // check a lossy file could make the exact colour comparison below fail for the wrong reason.
    ASSERT_TRUE(webp.substr(12, 4) == "VP8L") << "Qt's writer made no lossless WebP";
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(webp, image));
    EXPECT_EQ(Rows(image).pixel(3, 3), qRgb(20, 140, 230));
}

TEST(ImageDecoderTest, CompositesEveryPixelLayoutOntoWhite) {
    // One opaque, one half-transparent and one fully transparent pixel. The last is blue
    // underneath, so a decoder that merely dropped alpha would show blue where white is due.
    QImage straight(3, 1, QImage::Format_ARGB32);
    straight.setPixel(0, 0, qRgba(255, 0, 0, 255));
    straight.setPixel(1, 0, qRgba(0, 0, 0, 128));
    straight.setPixel(2, 0, qRgba(0, 0, 255, 0));
    const QImage expected = [] {
        QImage e(3, 1, QImage::Format_RGB888);
        e.setPixel(0, 0, qRgb(255, 0, 0));
        // Black at alpha 128 lets 255 - 128 = 127 parts of the white through.
        e.setPixel(1, 0, qRgb(127, 127, 127));
        e.setPixel(2, 0, qRgb(255, 255, 255));
        return e;
    }();
    QImage palette(3, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 0, 128), qRgba(0, 0, 255, 0)});
    // On an indexed image setPixel takes the palette index, not a colour.
    for (int x = 0; x < 3; ++x) palette.setPixel(x, 0, static_cast<uint>(x));
    struct Case {
        const char* name;
        std::string bytes;
        int tolerance;
    } cases[] = {
        {"RGBA PNG", Png(straight), 0},
        {"16-bit RGBA PNG", Png(straight.convertToFormat(QImage::Format_RGBA64)), 0},
        {"palette PNG with alpha", Png(palette), 0},
        {"premultiplied TIFF", test::EncodeWithQt(straight.convertToFormat(QImage::Format_ARGB32_Premultiplied), "tiff"), 1},
    };
    for (const auto& c : cases) {
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(c.bytes, image)) << c.name;
        EXPECT_LE(test::MaxChannelDifference(Rows(image), expected), c.tolerance) << c.name;
    }

    // The two ends of the 16-bit range must land exactly on 0 and 255 when reduced to 8 bits.
    QImage grey16(2, 1, QImage::Format_Grayscale16);
    grey16.setPixel(0, 0, qRgb(0, 0, 0));
    grey16.setPixel(1, 0, qRgb(255, 255, 255));
    DecodedImage grey;
    ASSERT_TRUE(DecodeImage(Png(grey16), grey));
    EXPECT_EQ(Rows(grey).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Rows(grey).pixel(1, 0), qRgb(255, 255, 255));
}

// Grey sources are read as grey rows; the RGB rows of the same image agree.
TEST(ImageDecoderTest, ReportsGreySourcesAndReadsTheirRowsAsGrey) {
    const QImage grey = PatternImage(9, 5, QImage::Format_Grayscale8);
    QImage greyPalette(3, 1, QImage::Format_Indexed8), colourPalette(3, 1, QImage::Format_Indexed8);
    // The middle entry is half transparent, yet grey over white stays grey. The other palette's
    // middle entry is off by one in blue, which is enough to make that image coloured.
    greyPalette.setColorTable({qRgb(0, 0, 0), qRgba(90, 90, 90, 128), qRgb(250, 250, 250)});
    colourPalette.setColorTable({qRgb(0, 0, 0), qRgb(90, 90, 91), qRgb(250, 250, 250)});
    for (int x = 0; x < 3; ++x) greyPalette.setPixel(x, 0, static_cast<uint>(x)), colourPalette.setPixel(x, 0, static_cast<uint>(x));
    QImage greyAlpha = grey.convertToFormat(QImage::Format_ARGB32);
    greyAlpha.setPixel(0, 0, qRgba(10, 10, 10, 100));
    test::TiffPageOptions bilevel;
    bilevel.image = grey;
    bilevel.form = test::TiffPageOptions::BlackAndWhite;
    struct Case {
        const char* name;
        std::string bytes;
        // The expected answer follows the pixel values, not the storage format: a 24-bit BMP with
        // equal channels counts as grey.
        bool grey;
    } cases[] = {
        {"8-bit grey PNG", Png(grey), true},
        {"16-bit grey PNG", Png(grey.convertToFormat(QImage::Format_Grayscale16)), true},
        {"grey palette PNG", Png(greyPalette), true},
        {"grey BMP", test::MakeGreyBmp(grey), true},
        {"1-bit TIFF", test::MakeTiffPages({bilevel}), true},
        {"grey GIF", test::MakeGif(2, 2, {qRgb(0, 0, 0), qRgb(77, 77, 77)}, {{0, 1, 1, 0}}), true},
        {"colour palette PNG", Png(colourPalette), false},
        {"grey with alpha PNG", Png(greyAlpha), true},
        {"grey pixels in a 24-bit BMP", test::MakeBmp(grey, 0, 0), true},
        {"RGB PNG", Png(PatternImage(4, 4)), false},
        {"grey but for its last pixel", Png([&] {
             // The pattern is 9 x 5, so (8, 4) is the very last pixel; a check that stopped early
             // or sampled the image would call it grey.
             QImage almost = grey.convertToFormat(QImage::Format_RGB32);
             almost.setPixel(8, 4, qRgb(10, 10, 11));
             return almost;
         }()), false},
        {"grey JPEG", test::MakeJpeg([] { test::JpegOptions o; o.components = 1; return o; }()), true},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(c.bytes, image)) << c.name;
        EXPECT_EQ(image.IsGrey(), c.grey) << c.name;
        // Grey rows are read only from images that report themselves grey.
        if (!c.grey) continue;
        const QImage rgb = Rows(image);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(image.Width()));
        for (int y = 0; y < image.Height(); ++y) {
            image.WhiteGreyRow(y, row.data());
            for (int x = 0; x < image.Width(); ++x) {
                ASSERT_EQ(rgb.pixel(x, y), qRgb(row[x], row[x], row[x])) << c.name << " at " << x << "," << y;
            }
        }
    }
    // The loop above only shows that the two row readers agree; this pins the composited value
    // itself.
    DecodedImage palette;
    ASSERT_TRUE(DecodeImage(Png(greyPalette), palette));
    std::uint8_t row[3];
    palette.WhiteGreyRow(0, row);
    EXPECT_EQ(row[1], 172) << "half-transparent 90 over white: (90 * 128 + 255 * 127) / 255";
}

TEST(ImageDecoderTest, RefusesDamagedFilesAndAbsurdSizes) {
    // Its first 20 bytes are the signature (8), the IHDR length and type (8) and the width (4), so
    // the cut file ends before the height.
    const std::string png = Png(PatternImage(64, 64));
    std::string hugePng = test::AssemblePng(100000, 100000, 8, 2, "x");
    std::string hugeJpeg = Jpeg(16, 16);
    test::PatchJpegFrame(hugeJpeg, 0xC0, -1, 60000, 60000);
    std::string hugeBmp = test::MakeBmp(PatternImage(2, 2), 0, 0);
    // Width and height are 4-byte little-endian fields at offset 18, and 100000 is 0x000186A0. The
    // explicit length 8 is needed because the literal contains zero bytes.
    hugeBmp.replace(18, 8, std::string("\xA0\x86\x01\x00\xA0\x86\x01\x00", 8));  // 100000 x 100000
    std::string hugeGif = test::MakeGif(2, 2, {qRgb(0, 0, 0)}, {{0, 0, 0, 0}});
    hugeGif.replace(6, 4, "\xFF\xFF\xFF\xFF");                        // screen 65535 x 65535
    // 0x2C opens the image descriptor; that byte and the 2-byte left and top positions make 5,
    // after which width and height follow. The search takes the first such byte in the file, so an
    // earlier 0x2C, for instance in a palette colour, would misplace the patch.
    hugeGif.replace(hugeGif.find('\x2C') + 5, 4, "\xFF\xFF\xFF\xFF");  // and the frame
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not an image", "just some text, not pixels"},
        {"PNG cut inside its header", png.substr(0, 20)},
        {"PNG 100000 x 100000", hugePng},
        {"JPEG 60000 x 60000", hugeJpeg},
        {"BMP 100000 x 100000", hugeBmp},
        {"GIF 65535 x 65535", hugeGif},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        DecodedImage image;
        EXPECT_FALSE(DecodeImage(c.bytes, image)) << c.name;
        // A failed decode must also leave no partial image behind.
        EXPECT_TRUE(image.IsNull()) << c.name;
    }
}

}  // namespace
}  // namespace quillet
