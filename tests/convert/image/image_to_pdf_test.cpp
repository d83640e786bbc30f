/*
 * Runs ImageToPdf on images built in memory and checks the PDF files it writes. Input bytes go to
 * a temporary folder, the fixture converts them and reads the output back, and the tests then look
 * at numbered PDF objects, the embedded stream, the page box and pages rendered by Poppler and
 * MuPDF. Two routes are covered: JPEG data kept byte for byte, and pixel data stored with Flate.
 * The remaining tests cover page size from stored resolution, failures with their exact texts,
 * cancelling, and outputs that cannot be created.
 */
#include "convert/image_to_pdf.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "image_fixtures.h"
#include "pdf_inspect.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "platform/image/png_chunks.h"
#include "platform/image/white_composite.h"

namespace quillet {
namespace {

using test::JpegOptions;
using test::MakeJpeg;
using test::PatternImage;

// Expected when the input is missing or cannot be decoded; the text below it is expected when the
// output file cannot be created. Both are compared exactly.
constexpr char16_t kCannotDecode[] = u"无法解码图片";
constexpr char16_t kConversionFailed[] = u"图片转PDF失败";

// Qt detects the format from the bytes, so a misleading file name plays no part in the expected
// picture. Bytes Qt cannot read give a null image, which callers must rule out before comparing
// pixels.
QImage Decode(const std::string& bytes) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    return image.convertToFormat(QImage::Format_RGB32);
}

// At 96 dpi the default 24 x 16 pixels make a page of 18 x 12 points (24 * 72 / 96 = 18), the box
// the embedding test expects.
JpegOptions Jpeg(int components = 3, int width = 24, int height = 16) {
    JpegOptions s;
    s.components = components;
    s.width = width;
    s.height = height;
    return s;
}

std::string Png(const QImage& image) { return test::MakePng(image); }  // no pHYs: 96 dpi

// A 21 x 13 JPEG that a decoder reads as 21 x 13 but whose first frame header,
// as a plain marker scan finds it, states 32 x 32: a fill byte before APP0
// makes the scan take "FF FF" for a segment and land inside a comment that
// holds a frame header.
std::string MismatchedJpeg() {
    // The cuts below rely on this JPEG starting with the 2-byte start marker and an 18-byte APP0
    // segment, so that byte 20 begins the next segment.
    const std::string j = MakeJpeg(Jpeg(3, 21, 13));
    // A segment length counts its own two bytes, so the largest length, FF FF = 65535, leaves
    // 65533 bytes of comment.
    std::string comment(65533, '\0');
    // A one-component frame header with length 11, 8-bit samples and 00 20 = 32 for both height
    // and width. The explicit 13 is needed because the literal contains zero bytes.
    const std::string fake = std::string("\xFF\xC0\x00\x0B\x08\x00\x20\x00\x20\x01\x01\x11\x00", 13);
    // The plain scan takes the bytes E0 00 at offset 4 as a length of 57344 and jumps to 4 + 57344
    // = 57348. The comment's content starts at offset 25 (2 + 1 fill + 18 + 4), hence the
    // subtraction. Changing anything in front of the comment moves this target.
    comment.replace(57348 - 25, fake.size(), fake);
    std::string com = "\xFF\xFE\xFF\xFF" + comment;
    return j.substr(0, 2) + "\xFF" + j.substr(2, 18) + com + j.substr(20);
}

// GoogleTest builds a new fixture for each test, so tests do not share a folder. Within one test
// the file names must differ, because an output path that is already taken makes the conversion
// fail.
class ImageToPdfTest : public ::testing::Test {
protected:
    struct Result {
        bool ok = false;
        std::u16string error;
        std::u16string output;
        std::string pdf;
    };

    // The output name keeps the input's extension, as in "baseline.jpg.pdf", so inputs that differ
    // just in extension do not collide.
    Result Convert(const std::u16string& name, const std::string& bytes) {
        return ConvertPath(folder.Write(name, bytes), folder.File(name + u".pdf"));
    }
    Result ConvertPath(const std::u16string& input, const std::u16string& output) {
        Result r;
        r.output = output;
        ConvertResult result = ImageToPdf(input, output);
        r.ok = result.ok;
        r.error = result.errorText;
        // Read back even after a failure: the bytes are empty when no file exists, and otherwise
        // show whether a file already at that path was left alone.
        r.pdf = test::ReadBytes(output);
        return r;
    }

    test::TempFolder folder;
};

TEST_F(ImageToPdfTest, EmbedsJpegFilesByteForByte) {
    std::string extended = MakeJpeg(Jpeg());
    // Just the frame marker changes. Baseline coding is a subset of extended sequential coding, so
    // the scan data stays decodable.
    test::PatchJpegFrame(extended, 0xC1);
    JpegOptions progressive = Jpeg();
    progressive.progressive = true;
    struct Case {
        const char16_t* name;
        std::string bytes;
        const char* colourSpace;
    } cases[] = {
        {u"baseline.jpg", MakeJpeg(Jpeg()), "/DeviceRGB"},
        {u"upper case.JPG", MakeJpeg(Jpeg()), "/DeviceRGB"},
        {u"grey.jpeg", MakeJpeg(Jpeg(1)), "/DeviceGray"},
        {u"extended.jpg", extended, "/DeviceRGB"},
        {u"progressive.jpg", MakeJpeg(progressive), "/DeviceRGB"},
        {u"cmyk.jpg", MakeJpeg(Jpeg(4)), "/DeviceCMYK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        Result r = Convert(c.name, c.bytes);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.error, u"");
        // Object 4 is the image and object 5, used further down, is the page's content stream.
        // These tests depend on that numbering.
        const std::string image = test::ObjectBody(r.pdf, 4);
        EXPECT_NE(image.find(std::string("/ColorSpace ") + c.colourSpace + " /BitsPerComponent 8 /Filter /DCTDecode"),
                  std::string::npos);
        EXPECT_EQ(test::ImageStreamBytes(r.pdf), c.bytes);
        EXPECT_EQ(test::MediaBox(r.pdf), "0 0 18 12");
        EXPECT_TRUE(test::QpdfCheckPasses(r.output));
        // Readers convert mixed CMYK inks each their own way; the colours of
        // CMYK pages are checked on pure inks below.
        if (std::string(c.colourSpace) == "/DeviceCMYK") continue;
        for (auto renderer : {test::Renderer::Poppler, test::Renderer::MuPdf}) {
            // At 96 dpi one rendered pixel matches one image pixel. The allowance of 2 per channel
            // leaves room for rounding differences between JPEG decoders.
            EXPECT_LE(test::MaxChannelDifference(test::RenderPage(r.output, 96, renderer), Decode(c.bytes)), 2);
        }
    }
}

// Adobe software stores CMYK JPEG samples inverted and marks them with an
// APP14 "Adobe" segment; without a decode array readers show the negative.
TEST_F(ImageToPdfTest, AdobeCmykJpegShowsItsColoursNotTheirNegative) {
    // Ink amounts in the order C, M, Y, K, with 255 as full ink. At 16 pixels a block, (8, 8) is
    // the middle of the bare paper block and (24, 8) the middle of the full black one.
    const std::vector<std::array<int, 4>> blocks = {
        {0, 0, 0, 0}, {0, 0, 0, 255}, {255, 0, 0, 0}, {0, 255, 255, 0}, {0, 0, 255, 0}, {0, 0, 0, 128}};
    const std::string jpeg = test::MakeCmykJpeg(blocks, 16);
    Result r = Convert(u"cmyk.jpg", jpeg);
    ASSERT_TRUE(r.ok);
    // Each "1 0" pair maps a stored 0 to full ink and the highest value to none. The inversion is
    // undone by the reader, so the JPEG bytes can stay as they are.
    EXPECT_NE(test::ObjectBody(r.pdf, 4).find("/DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode /Decode [1 0 1 0 1 0 1 0]"),
              std::string::npos);
    EXPECT_EQ(test::ImageStreamBytes(r.pdf), jpeg);
    const QImage mupdf = test::RenderPage(r.output, 96, test::Renderer::MuPdf);
    const QImage poppler = test::RenderPage(r.output, 96, test::Renderer::Poppler);
    const QImage source = Decode(jpeg);
    ASSERT_FALSE(mupdf.isNull());
    ASSERT_FALSE(poppler.isNull());
    // MuPDF converts CMYK the way image decoders do; poppler uses its own
    // conversion, so it is only held to paper white and ink black.
    EXPECT_LE(test::MaxChannelDifference(mupdf, source), 8);
    EXPECT_GE(qGray(poppler.pixel(8, 8)), 230) << "white paper";
    EXPECT_LE(qGray(poppler.pixel(24, 8)), 64) << "full black";

    // Without the Adobe marker the samples are plain CMYK and get no decode array.
    JpegOptions plain = Jpeg(4);
    plain.adobeMarker = false;
    Result p = Convert(u"plain-cmyk.jpg", MakeJpeg(plain));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(test::ObjectBody(p.pdf, 4).find("/Decode"), std::string::npos);
}

// What the Flate route must show: the image composited onto white.
QImage OverWhite(const QImage& image) {
    // ARGB32 holds colour values not multiplied by alpha, which is what the blend below takes.
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            QRgb p = src.pixel(x, y);
            int a = qAlpha(p);
            // The qualification is required: inside the unnamed namespace the plain name finds
            // this QImage function first and hides the one taking a value and an alpha. Using the
            // converter's own blend gives the same rounding, so an exact comparison is possible.
            out.setPixel(x, y, qRgb(quillet::OverWhite(qRed(p), a), quillet::OverWhite(qGreen(p), a),
                                    quillet::OverWhite(qBlue(p), a)));
        }
    }
    return out;
}

// Grey sources become grey images (image_display_test.cpp); everything else
// that is not embedded as it is becomes RGB.
TEST_F(ImageToPdfTest, ReencodesEverythingElseToExactlyTheFlattenedPixels) {
    const QImage pattern = PatternImage(21, 13);
    QImage alpha = pattern.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < alpha.height(); ++y) {
        for (int x = 0; x < alpha.width(); ++x) {
            QRgb p = alpha.pixel(x, y);
            // Alpha rises with the column over the whole range: x = 0 gives 0, x = 10 gives 127
            // and x = 20 gives 255.
            alpha.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 255) / 20));
        }
    }
    // Reducing to a palette can change colours, so the expected picture for this case is the
    // palette image converted back, not the pattern.
    QImage palette = pattern.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    // A colour key: the dark block (24, 24, 24) is transparent.
    const std::string key = std::string("\0\x18\0\x18\0\x18", 6);
    // Expected picture for the colour key: a pixel is transparent just when all three channels
    // match, so matches turn white and the rest keep their colour.
    QImage keyed = pattern;
    for (int y = 0; y < keyed.height(); ++y) {
        for (int x = 0; x < keyed.width(); ++x) {
            if (keyed.pixel(x, y) == qRgb(24, 24, 24)) keyed.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    // As 21 is divisible by 3, k % 3 equals x % 3 and the first frame is vertical stripes of
    // colours 0, 1 and 2. The second frame is filled with colour 3, which the first never uses, so
    // showing the wrong frame cannot go unnoticed.
    std::vector<std::uint8_t> indices(21 * 13), other(21 * 13, 3);
    for (std::size_t k = 0; k < indices.size(); ++k) indices[k] = static_cast<std::uint8_t>(k % 3);
    const std::vector<QRgb> gifColours = {qRgb(0, 0, 0), qRgb(200, 30, 30), qRgb(30, 30, 200), qRgb(9, 9, 9)};
    // Colour 0 is the transparent index of the still GIF, so its stripes are expected in white.
    QImage gifExpected(21, 13, QImage::Format_RGB32);
    for (int k = 0; k < 21 * 13; ++k) {
        gifExpected.setPixel(k % 21, k / 21, k % 3 == 0 ? qRgb(255, 255, 255) : gifColours[k % 3]);
    }
    // The animated GIF is made without a transparent index, so here colour 0 appears as its own
    // black.
    QImage gifFirst = gifExpected;
    gifFirst.setPixel(0, 0, gifColours[0]);
    for (int k = 0; k < 21 * 13; ++k) {
        if (k % 3 == 0) gifFirst.setPixel(k % 21, k / 21, gifColours[0]);
    }
    const std::string jpeg = MakeJpeg(Jpeg(3, 21, 13));
    JpegOptions arithmeticSpec = Jpeg(3, 21, 13);
    arithmeticSpec.arithmetic = true;
    const std::string arithmetic = MakeJpeg(arithmeticSpec);
    const std::string mismatched = MismatchedJpeg();
    // Differs from the first page in both size and colour, so converting the wrong page fails the
    // width check as well as the pixel check.
    QImage page2(9, 9, QImage::Format_RGB32);
    page2.fill(qRgb(1, 2, 3));

    // The first and fourth cases show that the name and the content both count: a JPEG named .png
    // is re-encoded, and a PNG named .jpg is decoded as a PNG instead of being embedded as a JPEG.
    struct Case {
        const char16_t* name;
        std::string bytes;
        QImage expected;
    } cases[] = {
        {u"jpeg named.png", jpeg, Decode(jpeg)},
        {u"frame of another size.JPEG", mismatched, Decode(mismatched)},
        {u"arithmetic coded.jpg", arithmetic, Decode(arithmetic)},
        {u"png named.jpg", Png(pattern), pattern},
        {u"alpha.png", Png(alpha), OverWhite(alpha)},
        {u"transparent.gif", test::MakeGif(21, 13, gifColours, {indices}, 0), gifExpected},
        {u"animated.gif", test::MakeGif(21, 13, gifColours, {indices, other}), gifFirst},
        {u"palette.png", Png(palette), palette.convertToFormat(QImage::Format_RGB32)},
        {u"sixteen bit.png", Png(pattern.convertToFormat(QImage::Format_RGBX64)), pattern},
        {u"colour key.png", test::ReplacePngChunk(Png(pattern.convertToFormat(QImage::Format_RGB888)), "tRNS", &key), keyed},
        {u"plain.png", Png(pattern.convertToFormat(QImage::Format_RGB888)), pattern},
        {u"picture.bmp", test::MakeBmp(pattern, 0, 0), pattern},
        {u"first of two pages.tif", test::MakeTiff({pattern, page2}, 0, 0, 2), pattern},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        Result r = Convert(c.name, c.bytes);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.error, u"");
        // Predictor 15 means PNG row filters: every row is one filter byte plus 21 * 3 = 63 sample
        // bytes. PNG image data has the same layout, so this dictionary also fits data taken
        // straight from a PNG.
        EXPECT_NE(test::ObjectBody(r.pdf, 4).find("/Width 21 /Height 13 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                                  "/Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 21 "
                                                  "/Colors 3 /BitsPerComponent 8 >>"),
                  std::string::npos);
        EXPECT_TRUE(test::QpdfCheckPasses(r.output));
        ASSERT_FALSE(c.expected.isNull());
        for (auto renderer : {test::Renderer::Poppler, test::Renderer::MuPdf}) {
            // Flate loses nothing, so unlike the embedded JPEG pages no difference is allowed.
            EXPECT_EQ(test::MaxChannelDifference(test::RenderPage(r.output, 96, renderer), c.expected), 0);
        }
    }
}

// An 8-bit truecolour PNG without transparency is already in the form the
// page needs: its own image data is embedded.
TEST_F(ImageToPdfTest, ReusesTheImageDataOfAPlainTruecolourPng) {
    const std::string png = Png(PatternImage(30, 20).convertToFormat(QImage::Format_RGB888));
    PngImageData source;
    // Checks the fixture first: if the PNG writer produced another colour type or interlacing, the
    // comparison below would not be testing reuse.
    ASSERT_TRUE(CollectPngImageData(png, source));
    ASSERT_TRUE(source.wellFormed && IsRgb8NonInterlaced(source));
    Result r = Convert(u"plain.png", png);
    ASSERT_TRUE(r.ok);
    // Compares compressed bytes, not pixels, so compressing the same picture again with other
    // settings would be noticed.
    EXPECT_EQ(test::ImageStreamBytes(r.pdf), source.data);
}

TEST_F(ImageToPdfTest, PageSizeFollowsTheStoredResolution) {
    const QImage pattern = PatternImage(40, 30);
    auto phys = [&](std::uint32_t x, std::uint32_t y) {
        // Unit 1 in a pHYs chunk means pixels per metre: 11811 * 0.0254 is about 300 dpi, and 19
        // is about 0.48 dpi.
        const std::string chunk = test::PhysChunkData(x, y, 1);
        return test::MakePng(pattern, &chunk);
    };
    // Unit 1 is dots per inch and 2 dots per centimetre, so 50 x 100 per cm is 127 x 254 dpi and
    // 40 * 72 / 127 = 22.6772 points wide.
    auto jfif = [](int unit, int x, int y) {
        JpegOptions s = Jpeg(3, 40, 30);
        s.densityUnit = unit;
        s.xDensity = x;
        s.yDensity = y;
        return MakeJpeg(s);
    };
    auto exif = [](std::uint32_t xNum, std::uint32_t xDen, std::uint32_t yNum) {
        JpegOptions s = Jpeg(3, 40, 30);
        // Without the JFIF header the EXIF fields are the one source of resolution in the file.
        s.jfif = false;
        s.exif = test::MakeExif(false, xNum, xDen, yNum, 1, 2);
        return MakeJpeg(s);
    };
    // For 40 x 30 pixels: 40 * 72 / 96 = 30 and 30 * 72 / 96 = 22.5, or 9.6 and 7.2 at 300 dpi.
    const std::string at96 = "0 0 30 22.5000", at300 = "0 0 9.6000 7.2000";
    // A zero on one axis takes the other axis's value, as in 300 x 0, while zeros on both, values
    // below 1 dpi and absurdly large ones fall back to 96 dpi. The EXIF zero denominator differs:
    // that axis alone falls back, giving 30 points across at 96 dpi and 7.2000 down at 300.
    struct Case {
        const char16_t* name;
        std::string bytes;
        std::string mediaBox;
    } cases[] = {
        {u"no pHYs.png", test::MakePng(pattern), at96},
        {u"pHYs 300 x 0.png", phys(11811, 0), at300},
        {u"pHYs below 1 dpi.png", phys(19, 19), at96},
        {u"bmp 0 ppm.bmp", test::MakeBmp(pattern, 0, 0), at96},
        {u"bmp 96 dpi.bmp", test::MakeBmp(pattern, 3780, 3780), "0 0 29.9963 22.4972"},
        {u"jfif 300 x 0.jpg", jfif(1, 300, 0), at300},
        {u"jfif 0 x 0.jpg", jfif(1, 0, 0), at96},
        {u"jfif per cm.jpg", jfif(2, 50, 100), "0 0 22.6772 8.5039"},
        {u"exif 72.jpg", exif(72, 1, 72), "0 0 40 30"},
        {u"exif absurd.jpg", exif(1000000000, 1, 1000000000), at96},
        {u"exif zero denominator.jpg", exif(300, 0, 300), "0 0 30 7.2000"},
        {u"tiff 300 x 0.tif", test::MakeTiff({pattern}, 300, 0, 2), at300},
        {u"tiff 150 x 300.tiff", test::MakeTiff({pattern}, 150, 300, 2), "0 0 19.2000 7.2000"},
        {u"gif.gif", test::MakeGif(40, 30, {qRgb(1, 1, 1)}, {std::vector<std::uint8_t>(1200, 0)}), at96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        Result r = Convert(c.name, c.bytes);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(test::MediaBox(r.pdf), c.mediaBox);
        // Drops the leading "0 0 " to leave width and height as written. The matrix must repeat
        // the same digits, because it scales the unit square of the image to exactly the page.
        const std::string size = c.mediaBox.substr(4);
        const std::string w = size.substr(0, size.find(' ')), h = size.substr(size.find(' ') + 1);
        EXPECT_NE(test::ObjectBody(r.pdf, 5).find("q\n" + w + " 0 0 " + h + " 0 0 cm\n/Im0 Do\nQ\n"), std::string::npos);
    }
}

TEST_F(ImageToPdfTest, FailuresGiveTheirTextAndLeaveNoFile) {
    const std::string png = Png(PatternImage(40, 30));
    std::string badChecksum = png;
    // The four bytes before "IEND" are that chunk's length field, so going back five lands on the
    // preceding checksum.
    badChecksum[badChecksum.find("IEND") - 5] ^= 1;  // last byte of the image data's checksum
    const std::string tiff = test::MakeTiff({PatternImage(40, 30)}, 300, 300, 2);
    std::string twelveBit = MakeJpeg(Jpeg());
    // Patching the header alone is enough to present an unsupported kind of frame: 0xC1 with
    // 12-bit samples here, then 0xC3 for lossless and 0xC5 for hierarchical coding.
    test::PatchJpegFrame(twelveBit, 0xC1, 12);
    std::string lossless = MakeJpeg(Jpeg());
    test::PatchJpegFrame(lossless, 0xC3);
    std::string hierarchical = MakeJpeg(Jpeg());
    test::PatchJpegFrame(hierarchical, 0xC5);
    std::string hugeJpeg = MakeJpeg(Jpeg());
    // Both sides fit the header's 16-bit fields yet claim 3.6 billion pixels, with hardly any data
    // behind them.
    test::PatchJpegFrame(hugeJpeg, 0xC0, -1, 60000, 60000);
    std::string hugeBmp = test::MakeBmp(PatternImage(2, 2), 0, 0);
    // Offset 18 of a BMP holds width and height as 32-bit little-endian numbers; A0 86 01 00 is
    // 0x186A0 = 100000.
    hugeBmp.replace(18, 8, std::string("\xA0\x86\x01\x00\xA0\x86\x01\x00", 8));
    struct Case {
        const char16_t* name;
        std::string bytes;
    } cases[] = {
        {u"text.png", "this is not an image"},
        {u"text.jpg", "this is not an image either"},
        {u"empty.gif", ""},
        {u"cut in the header.png", png.substr(0, 30)},
        {u"cut in the image data.png", png.substr(0, png.find("IDAT") + 40)},
        {u"image data checksum wrong.png", badChecksum},
        {u"cut before its directory.tif", tiff.substr(0, tiff.size() * 9 / 10)},
        {u"twelve bit.jpg", twelveBit},
        {u"lossless.jpg", lossless},
        {u"hierarchical.jpg", hierarchical},
        {u"two components.jpg", MakeJpeg(Jpeg(2))},
        {u"huge.png", test::AssemblePng(100000, 100000, 8, 2, "x")},
        {u"huge jpeg.png", hugeJpeg},
        {u"huge.bmp", hugeBmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        Result r = Convert(c.name, c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, kCannotDecode);
        // The error text is not enough: a partly written PDF must not remain either.
        EXPECT_EQ(GetEntryType(r.output), EntryType::None);
    }
    // An input that does not exist gives the same text as one that cannot be decoded.
    Result missing = ConvertPath(folder.File(u"absent.png"), folder.File(u"absent.pdf"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, kCannotDecode);
}

// The pages of a TIFF are looked at one by one for a cancel request, which
// leaves no file; the time it takes to take effect is measured in
// bench/images.
TEST_F(ImageToPdfTest, ACancelRequestStopsAMultiPageTiffAndLeavesNoFile) {
    const std::string tiff = test::MakeTiff({PatternImage(4, 3), PatternImage(5, 3), PatternImage(6, 3)}, 0, 0, 2);
    const std::u16string input = folder.Write(u"pages.tif", tiff);
    CancelToken cancel;
    // Cancelling before the call makes the result independent of timing.
    cancel.Cancel();
    ConvertResult result = ImageToPdf(input, folder.File(u"pages.pdf"), cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText, u"已取消");
    EXPECT_EQ(GetEntryType(folder.File(u"pages.pdf")), EntryType::None);
    // The same input and output path now succeed, which shows that the cancel caused the failure
    // and that nothing was left to occupy the path.
    EXPECT_TRUE(ImageToPdf(input, folder.File(u"pages.pdf")).ok);
}

TEST_F(ImageToPdfTest, AnOutputThatCannotBeCreatedFailsOnBothRoutes) {
    const std::u16string jpeg = folder.Write(u"a.jpg", MakeJpeg(Jpeg()));
    const std::u16string png = folder.Write(u"b.png", Png(PatternImage(8, 8)));
    // The JPEG goes through embedding and the PNG through the Flate route, so creating the output
    // is checked for both.
    for (const std::u16string& input : {jpeg, png}) {
        Result r = ConvertPath(input, folder.File(u"no such folder/out.pdf"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, kConversionFailed);
        // The missing parent folder must not be created on the way to failing.
        EXPECT_EQ(GetEntryType(folder.File(u"no such folder")), EntryType::None);

        const std::u16string taken = folder.File(u"taken.pdf");
        // Written on the first pass only; the second pass finds the same file, which must have
        // survived the first conversion.
        if (GetEntryType(taken) == EntryType::None) folder.Write(u"taken.pdf", "someone's file");
        Result t = ConvertPath(input, taken);
        EXPECT_FALSE(t.ok);
        EXPECT_EQ(t.error, kConversionFailed);
        // ConvertPath reads whatever is at the output path, so this proves the existing file was
        // neither overwritten nor removed.
        EXPECT_EQ(t.pdf, "someone's file");
    }
}

}  // namespace
}  // namespace quillet
