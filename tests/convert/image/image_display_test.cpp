// Images as their viewers show them: turned upright by their orientation,
// every page of a TIFF, in the colours of their profile, grey kept grey, and
// a JPEG cut short still shown but reported. PIL stands in for the viewers
// (ImageOps.exif_transpose, ImageCms); poppler and MuPDF render our pages.
#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <vector>

#include "convert/image_to_pdf.h"
#include "convert/single_image_pdf.h"
#include "image_fixtures.h"
#include "pdf_inspect.h"
#include "platform/files.h"
#include "platform/image/png_chunks.h"
#include "platform/utf.h"

namespace quillet {
namespace {

using test::JpegOptions;
using test::PatternImage;
using test::TiffPageOptions;

// Pages are checked in both renderers where their output must agree exactly or within a small
// tolerance, so a construct that one of them happens to tolerate does not pass on that ground
// alone.
const test::Renderer kRenderers[] = {test::Renderer::Poppler, test::Renderer::MuPdf};

// The default sides differ so that a quarter turn shows in the page size. Everything not set here
// keeps the default of the fixture, and callers add Exif data, profiles or a density on top.
JpegOptions Jpeg(int width = 24, int height = 16) {
    JpegOptions s;
    s.width = width;
    s.height = height;
    return s;
}

// The first argument of MakeExifOrientation alternates with the parity of the orientation, so a
// loop over several orientations covers both of its values.
std::string OrientedJpeg(int orientation, bool arithmetic = false) {
    JpegOptions s = Jpeg();
    s.exif = test::MakeExifOrientation(orientation % 2 == 0, orientation);
    s.arithmetic = arithmetic;
    return test::MakeJpeg(s);
}

// The picture is reduced to RGB888 first, which leaves no alpha channel, so the orientation is the
// one thing that sets this PNG apart from a plain one of the same pixels.
std::string OrientedPng(const QImage& image, int orientation) {
    const std::string exif = test::MakeExifOrientation(false, orientation);
    return test::ReplacePngChunk(test::MakePng(image.convertToFormat(QImage::Format_RGB888)), "eXIf", &exif);
}

std::string OrientedTiff(const QImage& image, int orientation) {
    TiffPageOptions page;
    page.image = image;
    page.orientation = orientation;
    return test::MakeTiffPages({page});
}

// The JPEG as the single-image file would hold it without a profile or an
// orientation, at 96 dpi.
std::string PlainJpegPdf(const std::string& jpeg, int width, int height) {
    // The factor 0.75 is 72 / 96, points per pixel at 96 dpi: 24 x 16 pixels give a page of 18 x
    // 12 points. Three components are assumed, so this fits colour JPEGs only. The expected file
    // comes from the production builder, so a comparison with it checks what the converter hands
    // to that builder, not the builder's own syntax.
    SingleImage image;
    image.data = jpeg;
    image.width = width;
    image.height = height;
    image.encoding = ImageEncoding::Dct;
    image.components = 3;
    image.pageWidth = width * 0.75;
    image.pageHeight = height * 0.75;
    return BuildSingleImagePdf(image);
}

class ImageDisplayTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a machine without PIL reports
    // a failed test with this message rather than a silent skip.
    void SetUp() override {
        ASSERT_FALSE(test::PythonWithPil().empty()) << "these tests need python3 with PIL (python3-pil)";
    }

    // One conversion with both its paths, for the tools that open files, and the bytes of the PDF,
    // for checks on its text and for exact comparison.
    struct Result {
        ConvertResult conversion;
        std::u16string input;
        std::u16string output;
        std::string pdf;
    };

    // The output name is the whole input name plus ".pdf", so "a.png" and "a.jpg" do not collide,
    // but two calls with one name in the same test would overwrite each other. The cancellation
    // and paper arguments keep their defaults here; the A4 test calls ImageToPdf itself for that
    // reason.
    Result Convert(const std::u16string& name, const std::string& bytes) {
        Result r;
        r.input = folder.Write(name, bytes);
        r.output = folder.File(name + u".pdf");
        r.conversion = ImageToPdf(r.input, r.output);
        r.pdf = test::ReadBytes(r.output);
        return r;
    }

    // The input as PIL shows it, turned by its orientation: the viewers' view.
    QImage Displayed(const std::u16string& input) {
        // The conversion to RGB gives grey and palette images three channels as well, so they can
        // be compared with a rendered page. Profiles are not applied here: the numbers are the
        // stored ones, which the profile test relies on as its "raw" view.
        return FromPython("import sys\nfrom PIL import Image, ImageOps\n"
                          "ImageOps.exif_transpose(Image.open(sys.argv[1])).convert('RGB').save(sys.argv[2])",
                          input);
    }

    // The input's colours converted from `profile` to sRGB by PIL (lcms).
    QImage InSrgb(const std::u16string& input, const std::string& profile) {
        // The counter gives each profile a file name of its own within a test, "profile a.icc",
        // then "profile b.icc". The path reaches the script as its third argument, and intent 1 is
        // relative colorimetric in lcms.
        const std::u16string icc = folder.Write(u"profile " + std::u16string(1, u'a' + profiles++) + u".icc", profile);
        return FromPython("import sys\nfrom PIL import Image, ImageCms\n"
                          "im = Image.open(sys.argv[1]).convert('RGB')\n"
                          "ImageCms.profileToProfile(im, sys.argv[3], ImageCms.createProfile('sRGB'),"
                          " renderingIntent=1).save(sys.argv[2])",
                          input, ToUtf8(icc));
    }

    // Runs a script that reads its first argument and writes a PNG to its second. When the script
    // fails the result is a null image, whose size is 0 x 0, so callers must assert the size or
    // isNull before they compare pixels.
    QImage FromPython(const std::string& script, const std::u16string& input, const std::string& extra = {}) {
        const std::string in = ToUtf8(input), out = in + ".reference.png";
        std::vector<std::string> args = {in, out};
        if (!extra.empty()) args.push_back(extra);
        if (!test::RunPython(script, args)) return {};
        // The QImage constructor loads the whole file at once, so the reference can be removed
        // right after it.
        QImage image(QString::fromStdString(out));
        RemoveFile(FromUtf8(out));
        return image;
    }

    test::TempFolder folder;
    // GoogleTest builds a new fixture object for each test, so this starts again from 0 every
    // time.
    int profiles = 0;
};

// Orientations 5 to 8 turn the image by a quarter: the 24 x 16 picture
// becomes a page 16 pixels across and 24 down.
TEST_F(ImageDisplayTest, EveryOrientationShowsThePictureAsViewersShowIt) {
    // The sides are unequal, so a missing or extra quarter turn fails on the size before any pixel
    // is compared.
    const QImage pattern = PatternImage(24, 16);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // With passthrough set, the image stream must be the input file byte for byte, so the turn
        // has to come from how the page places the image and not from new pixels. The tolerance is
        // the largest difference allowed in any channel.
        struct Carrier {
            std::u16string name;
            std::string bytes;
            int tolerance;  // JPEG decoders may differ by a level or two
            bool passthrough;
        } carriers[] = {
            {u".jpg", OrientedJpeg(orientation), 3, true},
            {u" arithmetic.jpg", OrientedJpeg(orientation, true), 3, false},
            {u".png", OrientedPng(pattern, orientation), 0, false},
            {u".tif", OrientedTiff(pattern, orientation), 0, false},
        };
        // Pillow (9.4) turns a TIFF by its orientation while decoding it and
        // again in exif_transpose, so the TIFF is held to the PNG's view of
        // the same pixels.
        QImage displayed;
        // The order of the carriers matters: the TIFF comes last and is compared with the view
        // that the PNG before it left in `displayed`.
        for (const Carrier& c : carriers) {
            const std::u16string name = u"orientation " + std::u16string(1, u'0' + orientation) + c.name;
            SCOPED_TRACE(ToUtf8(name));
            Result r = Convert(name, c.bytes);
            ASSERT_TRUE(r.conversion.ok);
            EXPECT_EQ(r.conversion.note, u"");
            // At 96 dpi, 24 pixels are 24 * 72 / 96 = 18 points and 16 pixels are 12 points;
            // orientations 5 to 8 swap the two.
            EXPECT_EQ(test::MediaBox(r.pdf), orientation >= 5 ? "0 0 12 18" : "0 0 18 12");
            if (c.passthrough) {
                EXPECT_EQ(test::ImageStreamBytes(r.pdf), c.bytes);
            }
            EXPECT_TRUE(test::QpdfCheckPasses(r.output));
            if (c.name != u".tif") displayed = Displayed(r.input);
            ASSERT_EQ(displayed.size(), orientation >= 5 ? QSize(16, 24) : QSize(24, 16));
            for (auto renderer : kRenderers) {
                // Rendering at the 96 dpi that the page size was derived from gives one rendered
                // pixel per image pixel, so the two can be compared without scaling.
                EXPECT_LE(test::MaxChannelDifference(test::RenderPage(r.output, 96, renderer), displayed), c.tolerance);
            }
        }
    }
}

// On A4 the renderers show every orientation upright too: each pixel of the
// photo as viewers show it lands in its cell of the image's place inside the
// margins (24 x 16 pixels at 1 dpi, shrunk onto the sheet), and the margins
// stay white.
TEST_F(ImageDisplayTest, OnA4EveryOrientationIsShownUprightInsideTheMargins) {
    // At 36 dpi a point is half a pixel, which keeps the renderings small: A4 is about 298 x 421
    // pixels and the 10 mm margin about 14. One photo pixel still covers about 16 rendered ones.
    constexpr int kDpi = 36;
    constexpr double kMargin = 10 * 72 / 25.4;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        JpegOptions s = Jpeg();
        // Unit 1 means dots per inch in JFIF. At 1 dpi the photo would measure 24 x 16 inches, far
        // more than A4, so it has to be shrunk to the margins.
        s.densityUnit = 1;
        s.xDensity = s.yDensity = 1;
        s.exif = test::MakeExifOrientation(orientation % 2 == 0, orientation);
        const std::u16string name = u"a4 " + std::u16string(1, u'0' + orientation);
        const std::u16string input = folder.Write(name + u".jpg", test::MakeJpeg(s));
        const std::u16string output = folder.File(name + u".pdf");
        ASSERT_TRUE(ImageToPdf(input, output, NeverCancelled(), PaperSize::A4).ok);
        const QImage displayed = Displayed(input);
        ASSERT_EQ(displayed.size(), orientation >= 5 ? QSize(16, 24) : QSize(24, 16));
        // The sheet turned as the photo stands; the photo as large as the
        // margins let it be, centred.
        const bool landscape = displayed.width() > displayed.height();
        const double pageWidth = (landscape ? 297 : 210) * 72 / 25.4, pageHeight = (landscape ? 210 : 297) * 72 / 25.4;
        // The smaller ratio wins, so both sides fit. For the photo lying on its side, 785.2 / 24 =
        // 32.7 and 538.6 / 16 = 33.7, so the width decides at 32.7 points per pixel. That leaves
        // about 28.3 points at the left, which is the margin itself, and about 35.9 at the top.
        const double scale = std::min((pageWidth - 2 * kMargin) / displayed.width(),
                                      (pageHeight - 2 * kMargin) / displayed.height());
        const double left = (pageWidth - displayed.width() * scale) / 2;
        const double top = (pageHeight - displayed.height() * scale) / 2;
        for (auto renderer : kRenderers) {
            const QImage page = test::RenderPage(output, kDpi, renderer);
            // This also stops the test before the sampling below when a page came out at another
            // size or not at all, as the sample positions are computed from the ideal sheet.
            ASSERT_LE(std::abs(page.width() - pageWidth * kDpi / 72), 1.0);  // the renderers round it each their way
            int worst = 0;
            for (int y = 0; y < displayed.height(); ++y) {
                for (int x = 0; x < displayed.width(); ++x) {
                    // Adding 0.5 samples the middle of the cell, away from its edges, where
                    // renderers blend neighbouring pixels. On the landscape sheet, x = 0 gives
                    // (28.3 + 16.4) / 2, which is column 22.
                    const QPoint at(int((left + (x + 0.5) * scale) * kDpi / 72), int((top + (y + 0.5) * scale) * kDpi / 72));
                    const QRgb want = displayed.pixel(x, y), got = page.pixel(at);
                    worst = std::max({worst, std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                                      std::abs(qBlue(want) - qBlue(got))});
                }
            }
            EXPECT_LE(worst, 3);
            // Dividing by 144 instead of 72 halves the margin, so the samples lie in its middle, 7
            // pixels from the left, top and right edges. The mask drops the alpha byte.
            for (const QPoint margin : {QPoint(int(kMargin * kDpi / 144), page.height() / 2),
                                        QPoint(page.width() / 2, int(kMargin * kDpi / 144)),
                                        QPoint(page.width() - 1 - int(kMargin * kDpi / 144), page.height() / 2)})
                EXPECT_EQ(page.pixel(margin) & 0xFFFFFF, 0xFFFFFFu);
        }
    }
}

// The comparisons are of whole files, so they also need the writer to give the same bytes for the
// same image on every run.
TEST_F(ImageDisplayTest, OrientationsOutsideOneToEightGiveTheUprightFileByteForByte) {
    const QImage pattern = PatternImage(24, 16);
    const std::string plainPng = Convert(u"plain.png", test::MakePng(pattern.convertToFormat(QImage::Format_RGB888))).pdf;
    // The values lie just below the range, just above it and far beyond it.
    for (int orientation : {0, 9, 1000}) {
        SCOPED_TRACE(orientation);
        const std::string jpeg = OrientedJpeg(orientation);
        Result j = Convert(u"jpeg " + FromUtf8(std::to_string(orientation)) + u".jpg", jpeg);
        ASSERT_TRUE(j.conversion.ok);
        // The JPEG is embedded together with its Exif data, so the expected file is built from
        // these same bytes. For the PNG below, the expected file comes from a picture without the
        // eXIf chunk, so nothing of the chunk may reach the output.
        EXPECT_EQ(j.pdf, PlainJpegPdf(jpeg, 24, 16));
        Result p = Convert(u"png " + FromUtf8(std::to_string(orientation)) + u".png", OrientedPng(pattern, orientation));
        ASSERT_TRUE(p.conversion.ok);
        EXPECT_EQ(p.pdf, plainPng);
    }
}

// The stored resolution belongs to the stored axes: 300 dpi across and 100
// down, turned by a quarter, is 100 dpi across the page and 300 down.
TEST_F(ImageDisplayTest, APhysicalSizeFollowsTheDisplayedOrientation) {
    TiffPageOptions page;
    page.image = PatternImage(30, 20);
    page.xRes = 300;
    page.yRes = 100;
    page.orientation = 6;
    Result r = Convert(u"turned.tif", test::MakeTiffPages({page}));
    ASSERT_TRUE(r.conversion.ok);
    // Stored, the picture is 30 / 300 * 72 = 7.2 points across and 20 / 100 * 72 = 14.4 down; the
    // quarter turn exchanges the two.
    EXPECT_EQ(test::MediaBox(r.pdf), "0 0 14.4000 7.2000");
    // The matrix sends a point (x, y) of the unit square to (14.4 y, 7.2 - 7.2 x). The top left
    // corner of the stored picture, (0, 1), lands at (14.4, 7.2), the top right of the page: a
    // quarter turn clockwise, as orientation 6 asks.
    EXPECT_NE(test::ObjectBody(r.pdf, 5).find("q\n0 -7.2000 14.4000 0 0 7.2000 cm\n/Im0 Do\nQ\n"), std::string::npos);
}

// Positive degrees turn clockwise, because the y axis of an image points down; -90 is therefore
// the turn for orientation 8.
QImage Turned(const QImage& image, int degrees) {
    return image.transformed(QTransform().rotate(degrees)).convertToFormat(QImage::Format_RGB32);
}

// The grey the TIFF fixture stores for each pixel.
QImage Grey(const QImage& image) {
    QImage grey(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(image.pixel(x, y));
            grey.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return grey;
}

TEST_F(ImageDisplayTest, EveryTiffPageBecomesAPageAtItsOwnSizeAndResolution) {
    // Four directories are written but three pages expected. The pages differ in size, resolution,
    // colour form, compression and orientation, so a setting carried over from one page to the
    // next would show.
    std::vector<TiffPageOptions> pages(4);
    pages[0].image = PatternImage(20, 10);
    pages[0].xRes = pages[0].yRes = 72;
    pages[1].image = PatternImage(5, 3);  // a thumbnail of the first page: no page of its own
    pages[1].reducedResolution = true;
    pages[2].image = PatternImage(8, 30);
    pages[2].xRes = pages[2].yRes = 150;
    pages[2].form = TiffPageOptions::Grey;
    pages[3].image = PatternImage(12, 16);
    pages[3].orientation = 8;
    pages[3].deflate = true;
    Result r = Convert(u"three pages.tif", test::MakeTiffPages(pages));
    ASSERT_TRUE(r.conversion.ok);
    EXPECT_EQ(r.conversion.note, u"");
    EXPECT_TRUE(test::QpdfCheckPasses(r.output));
    ASSERT_EQ(test::QpdfPageCount(r.output), 3);
    // The page objects are 3, 6 and 9 because each page takes three numbers in a row: the page,
    // its image and its content. The sizes follow from the resolutions: 8 pixels at 150 dpi are
    // 3.84 points, and the last page, 12 x 16 turned to 16 x 12 at the default 96 dpi, is 12 x 9.
    struct Page {
        int object;
        const char* mediaBox;
        int dpi;
        QImage shown;
    } expected[] = {
        {3, "0 0 20 10", 72, pages[0].image},
        {6, "0 0 3.8400 14.4000", 150, Grey(pages[2].image)},
        {9, "0 0 12 9", 96, Turned(pages[3].image, -90)},
    };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        const std::string body = test::ObjectBody(r.pdf, expected[k].object);
        // Adding 4 skips the leading "0 0 " of the expected box, which the search text already
        // contains, so every entry in the table must begin with it.
        EXPECT_NE(body.find(std::string("/MediaBox [0 0 ") + (expected[k].mediaBox + 4) + "]"), std::string::npos);
        for (auto renderer : kRenderers) {
            // Each page is rendered at its own resolution, which gives back its pixels one to one
            // and lets the comparison ask for no difference at all. Page numbers start at 1 here.
            EXPECT_EQ(test::MaxChannelDifference(test::RenderPage(r.output, expected[k].dpi, renderer, k + 1),
                                                 expected[k].shown),
                      0);
        }
    }
}

TEST_F(ImageDisplayTest, ADamagedLaterTiffPageEndsTheDocumentAtTheLastGoodPage) {
    std::vector<TiffPageOptions> pages(3);
    for (int k = 0; k < 3; ++k) {
        // The widths 10, 11 and 12 tell the pages apart, so the comparison below proves that the
        // second page is really the second one.
        pages[static_cast<std::size_t>(k)].image = PatternImage(10 + k, 8);
        pages[static_cast<std::size_t>(k)].deflate = true;
    }
    const std::string tiff = test::MakeTiffPages(pages);
    std::string damagedData = tiff, damagedFirst = tiff;
    // The index counts from 0, while the note shown to the user counts from 1: index 2 is reported
    // as page 3.
    test::DamageTiffPageData(damagedData, 2);
    test::DamageTiffPageData(damagedFirst, 0);
    // Cut where the third page's directory begins: the second one points past the end.
    const std::string cutDirectory = tiff.substr(0, test::TiffDirectoryOffset(tiff, 2));

    for (const auto& [name, bytes] : {std::pair{u"damaged data.tif", damagedData},
                                      std::pair{u"damaged directory.tif", cutDirectory}}) {
        SCOPED_TRACE(ToUtf8(name));
        Result r = Convert(name, bytes);
        ASSERT_TRUE(r.conversion.ok);
        // The note says that page 3 is damaged and the document ends at page 2. A damaged later
        // page still counts as a success; the note alone tells the user that something was lost.
        EXPECT_EQ(r.conversion.note, u"第 3 页已损坏，文档止于第 2 页");
        EXPECT_TRUE(test::QpdfCheckPasses(r.output));
        EXPECT_EQ(test::QpdfPageCount(r.output), 2);
        EXPECT_EQ(test::MaxChannelDifference(test::RenderPage(r.output, 96, test::Renderer::Poppler, 2), pages[1].image), 0);
    }
    Result first = Convert(u"damaged first page.tif", damagedFirst);
    EXPECT_FALSE(first.conversion.ok);
    EXPECT_EQ(first.conversion.errorText, u"无法解码图片");
    // With no good page before the damage there is nothing to keep, so the conversion fails and
    // must not leave a file at the output path.
    EXPECT_EQ(GetEntryType(first.output), EntryType::None);
}

// Saturated colours, whose Display P3 numbers look clearly different in sRGB.
QImage VividImage() {
    const QRgb colours[] = {qRgb(230, 40, 30), qRgb(40, 200, 60), qRgb(40, 60, 220), qRgb(250, 210, 30)};
    QImage image(32, 8, QImage::Format_RGB888);
    for (int x = 0; x < 32; ++x) {
        // Four flat bands, each 8 pixels wide: x = 17 gives index 2, the blue. The bands end on
        // the borders of the 8 x 8 blocks of a JPEG, which keeps compression errors small beside
        // the effect of the profile.
        for (int y = 0; y < 8; ++y) image.setPixel(x, y, colours[x / 8]);
    }
    return image;
}

TEST_F(ImageDisplayTest, ColourProfilesBecomeIccBasedColourSpaces) {
    const std::string p3 = test::DisplayP3Profile();
    const QImage vivid = VividImage();
    JpegOptions jpegOptions = Jpeg(32, 8);
    jpegOptions.app2 = test::IccApp2Payloads(p3);
    JpegOptions pieces = jpegOptions;  // in three pieces, stored last to first
    // Rounding up with + 1 makes three pieces and not four: 500 bytes would split into 167, 167
    // and 166. Stored in reverse, they fit together only if the reader goes by their sequence
    // numbers.
    pieces.app2 = test::IccApp2Payloads(p3, p3.size() / 3 + 1);
    std::reverse(pieces.app2.begin(), pieces.app2.end());
    const std::string iccp = test::IccpChunkData(p3);
    struct Case {
        const char16_t* name;
        std::string bytes;
        int tolerance;
    } cases[] = {
        {u"display p3.jpg", test::MakeJpeg(jpegOptions), 4},
        {u"display p3 in pieces.jpg", test::MakeJpeg(pieces), 4},
        {u"display p3.png", test::ReplacePngChunk(test::MakePng(vivid), "iCCP", &iccp), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        Result r = Convert(c.name, c.bytes);
        ASSERT_TRUE(r.conversion.ok);
        // A file with one page uses objects 1 to 5, with the image as 4, so the profile follows as
        // object 6.
        EXPECT_NE(test::ObjectBody(r.pdf, 4).find("/ColorSpace [/ICCBased 6 0 R] /BitsPerComponent 8"), std::string::npos);
        // The whole object is compared: the profile must be stored unchanged and without a filter,
        // with a Length equal to its own size.
        EXPECT_EQ(test::ObjectBody(r.pdf, 6), "<< /N 3 /Alternate /DeviceRGB /Length " + std::to_string(p3.size()) +
                                                   " >>\nstream\n" + p3 + "\nendstream");
        if (std::u16string(c.name).ends_with(u".jpg")) {
            EXPECT_EQ(test::ImageStreamBytes(r.pdf), c.bytes);
        }
        EXPECT_TRUE(test::QpdfCheckPasses(r.output));
        const std::string json = test::QpdfJson(r.output);
        EXPECT_NE(json.find("\"/ICCBased\""), std::string::npos);
        EXPECT_NE(json.find("\"/Alternate\": \"/DeviceRGB\""), std::string::npos);
        EXPECT_NE(json.find("\"/N\": 3"), std::string::npos);

        const QImage inSrgb = InSrgb(r.input, p3), raw = Displayed(r.input);
        ASSERT_FALSE(inSrgb.isNull());
        // Without this guard, a converter that ignored the profile could pass the comparison below
        // within its tolerance.
        ASSERT_GT(test::MaxChannelDifference(inSrgb, raw), 20) << "the profile must matter for this picture";
        EXPECT_LE(test::MaxChannelDifference(test::RenderPage(r.output, 96), inSrgb), c.tolerance);
        // A MuPDF built without colour management draws the alternate space.
        const QImage mupdf = test::RenderPage(r.output, 96, test::Renderer::MuPdf);
        // The rendering has to match one of the two views as a whole, managed or unmanaged; a
        // mixture of both would fail.
        EXPECT_LE(std::min(test::MaxChannelDifference(mupdf, inSrgb), test::MaxChannelDifference(mupdf, raw)),
                  c.tolerance);
    }
}

TEST_F(ImageDisplayTest, GreyAndPageProfilesMatchTheirImages) {
    const std::string grey = test::GreyProfile(), p3 = test::DisplayP3Profile();
    const std::string iccp = test::IccpChunkData(grey);
    Result g = Convert(u"grey with profile.png",
                       test::ReplacePngChunk(test::MakePng(PatternImage(9, 7, QImage::Format_Grayscale8)), "iCCP", &iccp));
    ASSERT_TRUE(g.conversion.ok);
    EXPECT_NE(test::ObjectBody(g.pdf, 4).find("/ColorSpace [/ICCBased 6 0 R]"), std::string::npos);
    // The number of components and the alternate space follow the image: 1 and DeviceGray here,
    // where the RGB pictures have 3 and DeviceRGB.
    EXPECT_NE(test::ObjectBody(g.pdf, 6).find("<< /N 1 /Alternate /DeviceGray /Length "), std::string::npos);
    EXPECT_TRUE(test::QpdfCheckPasses(g.output));

    // Two TIFF pages with the same profile share one profile object.
    std::vector<TiffPageOptions> pages(2);
    // Two pages take objects 3 to 8, so the shared profile is 9 and both images, 4 and 7, refer to
    // it. An empty object 10 shows that no second copy was written.
    for (TiffPageOptions& page : pages) {
        page.image = PatternImage(6, 4);
        page.iccProfile = p3;
    }
    Result t = Convert(u"pages with profile.tif", test::MakeTiffPages(pages));
    ASSERT_TRUE(t.conversion.ok);
    EXPECT_NE(test::ObjectBody(t.pdf, 4).find("/ColorSpace [/ICCBased 9 0 R]"), std::string::npos);
    EXPECT_NE(test::ObjectBody(t.pdf, 7).find("/ColorSpace [/ICCBased 9 0 R]"), std::string::npos);
    EXPECT_EQ(test::ObjectBody(t.pdf, 10), "");
    EXPECT_TRUE(test::QpdfCheckPasses(t.output));
}

// A profile that cannot be trusted is left out, and the file is the one the
// image gives without it.
TEST_F(ImageDisplayTest, AMalformedOrMismatchedProfileIsDropped) {
    const std::string p3 = test::DisplayP3Profile();
    // Replaces as many bytes as it is given, so the profile keeps its length and all other fields
    // stay in place. Values containing zero bytes need the explicit length at the call, as a plain
    // literal would end at the first zero.
    auto patched = [&](std::size_t at, std::string_view bytes) {
        std::string p = p3;
        p.replace(at, bytes.size(), bytes);
        return p;
    };
    const std::string profiles[] = {
        patched(36, "acsx"),                                  // no profile signature
        patched(0, std::string("\0\0\x40\0", 4)),             // larger than its bytes
        patched(128 + 4 + 4, std::string("\0\1\0\0", 4)),     // a tag far outside the profile
        patched(12, "link"),                                  // a device link, no colour space
        test::GreyProfile(),                                  // one colour for an RGB image
        p3.substr(0, 100),                                    // cut inside its header
    };
    const QImage pattern = PatternImage(24, 16, QImage::Format_RGB888);
    const std::string plainPng = test::MakePng(pattern);
    const std::string plainPngPdf = Convert(u"plain.png", plainPng).pdf;
    int k = 0;
    // For a JPEG the expected file still embeds the bad profile inside the image data, since the
    // bytes pass through unchanged; what must be absent is the ICCBased colour space.
    auto check = [&](const std::u16string& name, const std::string& bytes, const std::string& expected) {
        SCOPED_TRACE(ToUtf8(name));
        Result r = Convert(name, bytes);
        ASSERT_TRUE(r.conversion.ok);
        EXPECT_EQ(r.pdf, expected);
    };
    // A PNG with a damaged chunk is decoded rather than reused: other bytes,
    // the same pixels, still no profile.
    auto checkDecoded = [&](const std::u16string& name, const std::string& bytes) {
        SCOPED_TRACE(ToUtf8(name));
        Result r = Convert(name, bytes);
        ASSERT_TRUE(r.conversion.ok);
        EXPECT_NE(test::ObjectBody(r.pdf, 4).find("/ColorSpace /DeviceRGB"), std::string::npos);
        EXPECT_EQ(test::ObjectBody(r.pdf, 6), "");
        EXPECT_EQ(test::MaxChannelDifference(test::RenderPage(r.output, 96), pattern), 0);
    };
    // The counter k runs on into the loop over broken pieces, which keeps the case numbers
    // distinct.
    for (const std::string& profile : profiles) {
        const std::u16string n = FromUtf8(std::to_string(k++));
        JpegOptions o = Jpeg();
        o.app2 = test::IccApp2Payloads(profile);
        const std::string jpeg = test::MakeJpeg(o);
        check(u"bad profile " + n + u".jpg", jpeg, PlainJpegPdf(jpeg, 24, 16));
        const std::string iccp = test::IccpChunkData(profile);
        check(u"bad profile " + n + u".png", test::ReplacePngChunk(plainPng, "iCCP", &iccp), plainPngPdf);
    }
    // Pieces of a good profile that do not fit together.
    std::vector<std::string> pieces = test::IccApp2Payloads(p3, 300);
    // Each variant breaks one rule. Taking a piece away leaves the count in the others too high,
    // and in an ICC segment byte 13, after the 12-byte identifier and the sequence number, holds
    // that count.
    std::vector<std::vector<std::string>> broken = {pieces, pieces, pieces};
    broken[0].pop_back();                  // one missing
    broken[1].push_back(pieces.back());    // one twice
    broken[2][0][13] = 9;                  // a different count
    for (const auto& app2 : broken) {
        JpegOptions o = Jpeg();
        o.app2 = app2;
        const std::string jpeg = test::MakeJpeg(o);
        check(u"bad pieces " + FromUtf8(std::to_string(k++)) + u".jpg", jpeg, PlainJpegPdf(jpeg, 24, 16));
    }
    // An iCCP chunk that does not inflate, or whose checksum is wrong.
    std::string cut = test::IccpChunkData(p3);
    // Shortening the data before the chunk is built damages just the compressed stream inside it.
    // The PNG is still reused as it is, so its output must equal the plain one exactly.
    cut.resize(cut.size() - 10);
    check(u"cut iccp.png", test::ReplacePngChunk(plainPng, "iCCP", &cut), plainPngPdf);
    const std::string good = test::IccpChunkData(p3);
    std::string badChecksum = test::ReplacePngChunk(plainPng, "iCCP", &good);
    // A chunk is stored as length, type, data and checksum. Skipping the 4 letters of the type and
    // the data reaches the first checksum byte, where one flipped bit is enough to make it wrong.
    badChecksum[badChecksum.find("iCCP") + 4 + good.size()] ^= 1;
    checkDecoded(u"iccp checksum.png", badChecksum);
}

TEST_F(ImageDisplayTest, GreySourcesBecomeCompactGreyImages) {
    const QImage grey = PatternImage(21, 13, QImage::Format_Grayscale8);
    const QImage bilevel = grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    QImage bilevelShown(21, 13, QImage::Format_RGB32);
    for (int y = 0; y < 13; ++y) {
        // The expected black and white picture is worked out from the grey one with a threshold:
        // 128 and above is white, 127 and below is black.
        for (int x = 0; x < 21; ++x) bilevelShown.setPixel(x, y, qGray(grey.pixel(x, y)) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    TiffPageOptions greyTiff, bilevelTiff;
    greyTiff.image = bilevelTiff.image = grey;
    greyTiff.form = TiffPageOptions::Grey;
    bilevelTiff.form = TiffPageOptions::BlackAndWhite;
    QImage greyPalette = grey.convertToFormat(QImage::Format_Indexed8);
    const std::string greyPng = test::MakePng(grey);
    // The sources hold their grey in different ways, as 8 or 16 bits, a palette or one bit, and
    // must all end in the same image dictionary. Since 8-bit grey widened to 16 bits narrows back
    // without loss, that case is also held to an exact match.
    struct Case {
        const char16_t* name;
        std::string bytes;
        QImage shown;
    } cases[] = {
        {u"grey.png", greyPng, grey},
        {u"sixteen bit grey.png", test::MakePng(grey.convertToFormat(QImage::Format_Grayscale16)), grey},
        {u"grey palette.png", test::MakePng(greyPalette), grey},
        {u"grey.tif", test::MakeTiffPages({greyTiff}), grey},
        {u"black and white.tif", test::MakeTiffPages({bilevelTiff}), bilevelShown},
        {u"grey.bmp", test::MakeGreyBmp(grey), grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        Result r = Convert(c.name, c.bytes);
        ASSERT_TRUE(r.conversion.ok);
        // Predictor 15 means rows filtered as in PNG: each row is one filter byte and 21 grey
        // bytes, so Columns and Colors must agree with the image or the rows would be read out of
        // step.
        EXPECT_NE(test::ObjectBody(r.pdf, 4).find("/Width 21 /Height 13 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                                                  "/Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 21 "
                                                  "/Colors 1 /BitsPerComponent 8 >>"),
                  std::string::npos);
        EXPECT_TRUE(test::QpdfCheckPasses(r.output));
        for (auto renderer : kRenderers) {
            EXPECT_EQ(test::MaxChannelDifference(test::RenderPage(r.output, 96, renderer), c.shown), 0);
        }
    }
    // An 8-bit grey PNG without transparency is embedded with its own image data.
    PngImageData source;
    ASSERT_TRUE(CollectPngImageData(greyPng, source));
    // The stream has to equal the image data collected from the PNG itself, which rules out
    // decoding and compressing it again even where the pixels would be the same.
    EXPECT_EQ(test::ImageStreamBytes(Convert(u"reused grey.png", greyPng).pdf), source.data);
}

TEST_F(ImageDisplayTest, AJpegCutShortIsEmbeddedAndNotedAsDamaged) {
    const std::string whole = test::MakeJpeg(Jpeg(64, 48));
    JpegOptions progressiveOptions = Jpeg(64, 48);
    progressiveOptions.progressive = true;
    const std::string progressive = test::MakeJpeg(progressiveOptions);
    const std::string cut = whole.substr(0, whole.size() * 2 / 3);
    const std::u16string damaged = u"图片数据不完整，已按现有部分转换";
    // The note says that the image data is incomplete and was converted as far as it goes. Bytes
    // after the end of a complete JPEG are no damage: they give an empty note and stay in the
    // embedded stream. The JPEG named .png must also convert, so the name alone does not decide
    // how the file is read.
    struct Case {
        const char16_t* name;
        std::string bytes;
        std::u16string note;
        bool passthrough;
    } cases[] = {
        {u"cut.jpg", cut, damaged, true},
        {u"cut progressive.jpg", progressive.substr(0, progressive.size() / 2), damaged, true},
        {u"cut jpeg named.png", cut, damaged, false},
        {u"whole.jpg", whole, u"", true},
        {u"data after the end.jpg", whole + "trailing bytes of another program", u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        Result r = Convert(c.name, c.bytes);
        ASSERT_TRUE(r.conversion.ok);
        EXPECT_EQ(r.conversion.note, c.note);
        if (c.passthrough) {
            EXPECT_EQ(test::ImageStreamBytes(r.pdf), c.bytes);
        }
        // qpdf's check decodes the image and reports the damage; the file itself is sound.
        EXPECT_EQ(test::QpdfPageCount(r.output), 1);
        // For a cut picture only the size is compared, not the pixels. At 96 dpi the page must
        // still show the full 64 x 48 pixels that the header declares.
        for (auto renderer : kRenderers) EXPECT_EQ(test::RenderPage(r.output, 96, renderer).size(), QSize(64, 48));
    }
}

}  // namespace
}  // namespace quillet
