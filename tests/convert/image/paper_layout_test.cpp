// Image pages on A4 and Letter: the image upright, centred inside a 10 mm
// margin, on a sheet turned the way it shows the image larger, shrunk to fit
// and never enlarged, its JPEG still embedded byte for byte. The same file on
// both systems: the layout does not depend on the decoder.
#include "convert/image_to_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "convert/paper_size.h"
#include "fixture_bytes.h"
#include "image_bytes.h"
#include "jpeg_fixture.h"
#include "pdf_structure.h"
#include "platform/utf.h"

namespace quillet {
namespace {

constexpr double kMargin = 28.3465;  // 10 mm

struct Box {
    double x, y, width, height;
};

// Where the content stream draws the image: the unit square through its
// one `cm`, as a box on the page.
bool DrawnBox(const std::string& pdf, Box& box) {
    const std::string content = test::ObjectBody(pdf, 5);
    const std::size_t start = content.find("stream\nq\n"), end = content.find("cm\n/Im0 Do\nQ\n");
    if (start == std::string::npos || end == std::string::npos) return false;
    std::istringstream numbers(content.substr(start + 9, end - start - 9));
    double a, b, c, d, e, f;
    if (!(numbers >> a >> b >> c >> d >> e >> f)) return false;
    const double xs[] = {e, a + e, c + e, a + c + e}, ys[] = {f, b + f, d + f, b + d + f};
    box.x = *std::min_element(std::begin(xs), std::end(xs));
    box.y = *std::min_element(std::begin(ys), std::end(ys));
    box.width = *std::max_element(std::begin(xs), std::end(xs)) - box.x;
    box.height = *std::max_element(std::begin(ys), std::end(ys)) - box.y;
    return true;
}

// The page, then the image's place on it, as the rule gives them.
TEST(PaperLayout, PlacesTheImageOnTheSheet) {
    const struct {
        const char* what;
        double width, height;
        PaperSize paper;
        ImageOnPaper placed;
    } cases[] = {
        {"original: the page is the image", 1728, 1152, PaperSize::Original, {1728, 1152, 0, 0, 1728, 1152}},
        {"wide photo: landscape A4, shrunk to the side margins", 1728, 1152, PaperSize::A4,
         {841.8898, 595.2756, 28.3465, 35.9055, 785.1969, 523.4646}},
        {"tall photo: portrait A4", 1152, 1728, PaperSize::A4,
         {595.2756, 841.8898, 35.9055, 28.3465, 523.4646, 785.1969}},
        {"phone photo at 72 dpi: shrunk to the top and bottom margins", 4032, 3024, PaperSize::A4,
         {841.8898, 595.2756, 61.8898, 28.3465, 718.1102, 538.5827}},
        {"small: centred, never enlarged", 18, 12, PaperSize::A4, {841.8898, 595.2756, 411.9449, 291.6378, 18, 12}},
        {"square: portrait", 500, 500, PaperSize::A4, {595.2756, 841.8898, 47.6378, 170.9449, 500, 500}},
        {"fits Letter as it is", 300, 700, PaperSize::Letter, {612, 792, 156, 46, 300, 700}},
        {"tall strip on Letter", 1000, 4000, PaperSize::Letter, {612, 792, 214.0866, 28.3465, 183.8268, 735.3071}},
    };
    for (const auto& c : cases) {
        const ImageOnPaper p = PlaceOnPaper(c.width, c.height, c.paper);
        EXPECT_NEAR(p.pageWidth, c.placed.pageWidth, 1e-4) << c.what;
        EXPECT_NEAR(p.pageHeight, c.placed.pageHeight, 1e-4) << c.what;
        EXPECT_NEAR(p.x, c.placed.x, 1e-4) << c.what;
        EXPECT_NEAR(p.y, c.placed.y, 1e-4) << c.what;
        EXPECT_NEAR(p.width, c.placed.width, 1e-4) << c.what;
        EXPECT_NEAR(p.height, c.placed.height, 1e-4) << c.what;
        // Uniform: the shape is kept.
        EXPECT_NEAR(p.width * c.height, p.height * c.width, 1e-6 * c.width * c.height) << c.what;
    }
}

// Phone photos of every EXIF orientation (24 x 16 pixels stored at 1 dpi:
// 24 x 16 inches, larger than the sheet) become A4 pages that show them
// upright inside the margins; only the page's matrix differs from the
// original-size file, the JPEG is the file itself.
TEST(PaperLayout, EveryOrientationGivesAnUprightA4PageWithTheJpegUnchanged) {
    test::TempFolder folder;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        test::JpegOptions options;
        options.densityUnit = 1;
        options.xDensity = 1;
        options.yDensity = 1;
        options.exif = test::MakeExifOrientation(orientation % 2 == 0, orientation);
        const std::string jpeg = test::MakeJpeg(options);
        const std::u16string name = u"photo " + FromUtf8(std::to_string(orientation));
        const std::u16string input = folder.Write(name + u".jpg", jpeg);
        const std::u16string output = folder.File(name + u".pdf");
        ASSERT_TRUE(ImageToPdf(input, output, NeverCancelled(), PaperSize::A4).ok);
        const std::string pdf = test::ReadBytes(output);
        EXPECT_EQ(test::ImageStreamBytes(pdf), jpeg);
        EXPECT_TRUE(test::QpdfCheckPasses(output));

        // Turned by a quarter the photo stands upright: 16 x 24 inches.
        const bool upright = orientation >= 5;
        EXPECT_EQ(test::MediaBox(pdf), upright ? "0 0 595.2756 841.8898" : "0 0 841.8898 595.2756");
        const double pageWidth = upright ? 595.2756 : 841.8898, pageHeight = upright ? 841.8898 : 595.2756;
        Box box{};
        ASSERT_TRUE(DrawnBox(pdf, box)) << test::ObjectBody(pdf, 5);
        EXPECT_NEAR(box.width, upright ? 523.4646 : 785.1969, 1e-3);
        EXPECT_NEAR(box.height, upright ? 785.1969 : 523.4646, 1e-3);
        EXPECT_NEAR(box.x * 2 + box.width, pageWidth, 1e-3);  // centred
        EXPECT_NEAR(box.y * 2 + box.height, pageHeight, 1e-3);
        EXPECT_GE(box.x, kMargin - 1e-3);
        EXPECT_GE(box.y, kMargin - 1e-3);

        // The same photo at its own size: the same objects but the page's
        // box and matrix.
        const std::u16string own = folder.File(name + u" own.pdf");
        ASSERT_TRUE(ImageToPdf(input, own, NeverCancelled(), PaperSize::Original).ok);
        const std::string ownPdf = test::ReadBytes(own);
        EXPECT_EQ(test::ObjectBody(ownPdf, 4), test::ObjectBody(pdf, 4));
        EXPECT_EQ(test::MediaBox(ownPdf), upright ? "0 0 1152 1728" : "0 0 1728 1152");
    }
}

// A re-encoded image goes the same way: a 2 x 2 pixel bitmap at 72 dpi (2835
// pixels a metre) sits in the middle of a Letter sheet at its own size.
TEST(PaperLayout, ASmallDecodedImageSitsInTheMiddleOfLetter) {
    test::TempFolder folder;
    const std::u16string input = folder.Write(u"dot.bmp", test::TinyBmp());
    const std::u16string output = folder.File(u"dot.pdf");
    ASSERT_TRUE(ImageToPdf(input, output, NeverCancelled(), PaperSize::Letter).ok);
    const std::string pdf = test::ReadBytes(output);
    EXPECT_EQ(test::MediaBox(pdf), "0 0 612 792");
    Box box{};
    ASSERT_TRUE(DrawnBox(pdf, box)) << test::ObjectBody(pdf, 5);
    EXPECT_NEAR(box.width, 2 * 72 / (2835 * 0.0254), 1e-3);
    EXPECT_NEAR(box.height, box.width, 1e-9);
    EXPECT_NEAR(box.x + box.width / 2, 306, 1e-3);
    EXPECT_NEAR(box.y + box.height / 2, 396, 1e-3);
    EXPECT_TRUE(test::QpdfCheckPasses(output));
}

}  // namespace
}  // namespace quillet
