/*
 * Pins down the PDF writer from single numbers up to files on disk. Most tests build the PDF in
 * memory and compare exact text, since the cross-reference table and the /Length entries hold byte
 * counts that a single extra space would make wrong. The later tests write into a temporary
 * folder, have qpdf read a file with several pages, and check which paths the writer refuses. A
 * deliberate change to the layout means working out the expected offsets and lengths again.
 */
#include "convert/single_image_pdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <locale>
#include <vector>

#include "image_bytes.h"
#include "jpeg_fixture.h"
#include "pdf_structure.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

// Starts from an empty string, so the result is the number's text alone.
std::string Number(double v) {
    std::string s;
    AppendPdfNumber(s, v);
    return s;
}

// Whole numbers below 1e15 in size are written without decimals; from 1e15 on they get four like
// fractions. Negative zero loses its sign, and NaN and the infinities become 0 because PDF has no
// way to write them.
TEST(AppendPdfNumberTest, IntegersPlainEverythingElseWithFourDecimals) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {750, "750"},
        {1001 * 72.0 / 96, "750.7500"},
        {-12.5, "-12.5000"},
        {1.0 / 3, "0.3333"},
        {2.0 / 3, "0.6667"},
        {0.00001, "0.0000"},
        {999999999999999, "999999999999999"},
        {-999999999999999, "-999999999999999"},
        {1e15, "1000000000000000.0000"},
        {-1e15, "-1000000000000000.0000"},
        {1e20, "100000000000000000000.0000"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Number(c.value), c.text) << c.text;
    std::string huge = Number(std::numeric_limits<double>::max());
    // The largest double has 309 digits before the point, and ".0000" adds 5. PDF numbers have no
    // exponent form, so the digits must be written out in full.
    EXPECT_EQ(huge.size(), 309u + 5u);
    EXPECT_EQ(huge.find_first_of("eE,"), std::string::npos);

    // The function must add to the string and leave what is already there.
    std::string appended = "W ";
    AppendPdfNumber(appended, 2.5);
    EXPECT_EQ(appended, "W 2.5000");
}

// A locale with a decimal comma must not leak into PDF syntax.
TEST(AppendPdfNumberTest, IgnoresTheLocale) {
    // Under these rules a stream would print the number below as 1.234.567,2500.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The new locale owns the facet and deletes it. The old global locale is put back before the
    // check, so that later tests don't run with the comma.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    std::string text = Number(1234567.25);
    std::locale::global(previous);
    EXPECT_EQ(text, "1234567.2500");
}

// The documented layout: a 1000 x 800 image at 96 dpi with 1234 bytes of
// Flate data gives objects at 15, 64, 121, 275 and 1757, the table at 1837
// and 2021 bytes in all.
TEST(SingleImagePdfTest, BuildsTheFiveObjectLayoutByteForByte) {
    std::string data(1234, '\x5A');
    SingleImage image;
    image.data = data;
    image.width = 1000;
    image.height = 800;
    image.encoding = ImageEncoding::Flate;
    // Points from pixels at 96 dpi: 1000 * 72 / 96 = 750 and 800 * 72 / 96 = 600.
    image.pageWidth = 1000 * 72.0 / 96;
    image.pageHeight = 800 * 72.0 / 96;
    // The header is 9 + 6 = 15 bytes, which is where object 1 starts. The content stream's length
    // 31 includes the line break after Q, while the image's 1234 leaves out the one before
    // "endstream". Object 5 takes 80 bytes, so the table starts at 1757 + 80 = 1837. Table entries
    // end in a space and a line break to fill the 20 bytes the format fixes.
    const std::string expected =
        std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") +
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
        "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 750 600] /Resources << /XObject << /Im0 4 0 R >>"
        " /ProcSet [/PDF /ImageC] >> /Contents 5 0 R >>\nendobj\n"
        "4 0 obj\n<< /Type /XObject /Subtype /Image /Width 1000 /Height 800 /ColorSpace /DeviceRGB"
        " /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 1000 /Colors 3"
        " /BitsPerComponent 8 >> /Length 1234 >>\nstream\n" +
        data +
        "\nendstream\nendobj\n"
        "5 0 obj\n<< /Length 31 >>\nstream\nq\n750 0 0 600 0 0 cm\n/Im0 Do\nQ\nendstream\nendobj\n"
        "xref\n0 6\n0000000000 65535 f \n"
        "0000000015 00000 n \n0000000064 00000 n \n0000000121 00000 n \n0000000275 00000 n \n"
        "0000001757 00000 n \n"
        "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n1837\n%%EOF\n";
    const std::string pdf = BuildSingleImagePdf(image);
    EXPECT_EQ(pdf, expected);
    EXPECT_EQ(pdf.size(), 2021u);
    // Looks up the offsets in the output itself, so a wrong number in the expected table can't
    // hide behind an equally wrong one in the file.
    const std::size_t offsets[] = {15, 64, 121, 275, 1757};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(pdf.compare(offsets[n - 1], 8, std::to_string(n) + " 0 obj\n"), 0) << n;
    }
    EXPECT_EQ(pdf.compare(1837, 5, "xref\n"), 0);

    // One more pixel makes the width a fraction, 750.75 points. It must appear alike in the page
    // box and the matrix, and /Columns must follow the pixel width or the predictor would split
    // rows at the wrong place.
    image.width = 1001;
    image.pageWidth = 1001 * 72.0 / 96;
    const std::string wider = BuildSingleImagePdf(image);
    EXPECT_NE(wider.find("/MediaBox [0 0 750.7500 600]"), std::string::npos);
    EXPECT_NE(wider.find("q\n750.7500 0 0 600 0 0 cm\n"), std::string::npos);
    EXPECT_NE(wider.find("/Columns 1001 "), std::string::npos);
}

// The component count selects the colour space, with RGB for a count such as 2 that has none of
// its own. The inverted flag matters just for four components: [1 0] per channel turns sample 0
// into 1 and 255 into 0. With three components it changes nothing.
TEST(SingleImagePdfTest, DctColourSpacesAndTheInvertedCmykDecodeArray) {
    struct Case {
        int components;
        bool inverted;
        const char* part;
    } cases[] = {
        {1, false, " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode /Length 3 >>"},
        {3, false, " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 3 >>"},
        {3, true, " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 3 >>"},
        {2, false, " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 3 >>"},
        {4, false, " /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode /Length 3 >>"},
        {4, true, " /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode /Decode [1 0 1 0 1 0 1 0] /Length 3 >>"},
    };
    for (const auto& c : cases) {
        SingleImage image;
        image.data = "abc";
        image.width = 2;
        image.height = 2;
        image.encoding = ImageEncoding::Dct;
        image.components = c.components;
        image.invertedCmyk = c.inverted;
        image.pageWidth = image.pageHeight = 1.5;
        // The data need not be a real JPEG here, as the builder puts the bytes in as they are.
        const std::string body = test::ObjectBody(BuildSingleImagePdf(image), 4);
        EXPECT_EQ(body, std::string("<< /Type /XObject /Subtype /Image /Width 2 /Height 2") + c.part +
                            "\nstream\nabc\nendstream")
            << c.components << c.inverted;
    }
}

// Where the orientation matrix takes the stored picture's top-left and
// top-right corners (image space (0, 1) and (1, 1)) on a 40 x 30 page.
TEST(SingleImagePdfTest, OrientationMatricesTurnAndMirrorTheStoredPixelsUpright) {
    // The page is wider than high, so a matrix that mixes up the two sides lands on a wrong
    // corner.
    struct Corner {
        double x, y;
    };
    struct Case {
        int orientation;
        Corner topLeft, topRight;
    } cases[] = {
        {1, {0, 30}, {40, 30}},  // as stored
        {2, {40, 30}, {0, 30}},  // mirrored left to right
        {3, {40, 0}, {0, 0}},    // turned half way
        {4, {0, 0}, {40, 0}},    // mirrored top to bottom
        {5, {0, 30}, {0, 0}},    // transposed: the first row becomes the first column
        {6, {40, 30}, {40, 0}},  // turned clockwise: the first row becomes the last column
        {7, {40, 0}, {40, 30}},  // transposed the other way
        {8, {0, 0}, {0, 30}},    // turned anticlockwise
    };
    for (const Case& c : cases) {
        ImageMatrix m = OrientedImageMatrix(c.orientation, 40, 30);
        // PDF maps (u, v) to (a*u + c*v + e, b*u + d*v + f). For orientation 6 the matrix is 0 -30
        // 40 0 0 30, so (0, 1) goes to (40, 30) and (1, 1) to (40, 0).
        auto at = [&](double u, double v) { return Corner{m.a * u + m.c * v + m.e, m.b * u + m.d * v + m.f}; };
        EXPECT_EQ(at(0, 1).x, c.topLeft.x) << c.orientation;
        EXPECT_EQ(at(0, 1).y, c.topLeft.y) << c.orientation;
        EXPECT_EQ(at(1, 1).x, c.topRight.x) << c.orientation;
        EXPECT_EQ(at(1, 1).y, c.topRight.y) << c.orientation;
    }
    SingleImage image;
    image.data = "abc";
    image.width = image.height = 2;
    image.pageWidth = 40;
    // A height with a fraction shows that the matrix entries go through the same number format,
    // sign included.
    image.pageHeight = 30.5;
    image.orientation = 6;
    EXPECT_EQ(test::ObjectBody(BuildSingleImagePdf(image), 5),
              "<< /Length 41 >>\nstream\nq\n0 -30.5000 40 0 0 30.5000 cm\n/Im0 Do\nQ\nendstream");
    // Values outside 1 to 8 must give the same upright matrix as 1, which is in the list for
    // comparison.
    for (int invalid : {0, 1, 9, -3}) {
        image.orientation = invalid;
        EXPECT_EQ(test::ObjectBody(BuildSingleImagePdf(image), 5),
                  "<< /Length 34 >>\nstream\nq\n40 0 0 30.5000 0 0 cm\n/Im0 Do\nQ\nendstream");
    }
}

// Several pages: three objects each after the catalog and the page tree, the
// profiles last, one object for each distinct profile.
TEST(SingleImagePdfTest, PagesInOrderWithSharedProfilesAndATableThatPointsAtEachObject) {
    test::JpegOptions small;
    small.width = 8;
    small.height = 8;
    const std::string jpeg = test::MakeJpeg(small), profile = test::DisplayP3Profile();
    // Page i, counted from 0, takes objects 3 + 3i (page), 4 + 3i (image) and 5 + 3i (content).
    // Three pages end at object 11, so the profile is object 12.
    std::vector<SingleImage> images(3);
    for (SingleImage& image : images) {
        image.data = jpeg;
        image.width = image.height = 8;
        image.encoding = ImageEncoding::Dct;
        image.pageWidth = image.pageHeight = 6;
    }
    images[1].iccProfile = profile;
    images[1].orientation = 3;
    images[2].iccProfile = profile;
    const std::string pdf = BuildImagePdf(images);
    EXPECT_EQ(test::ObjectBody(pdf, 2), "<< /Type /Pages /Kids [3 0 R 6 0 R 9 0 R] /Count 3 >>");
    EXPECT_NE(test::ObjectBody(pdf, 6).find("/XObject << /Im0 7 0 R >> /ProcSet [/PDF /ImageC] >> /Contents 8 0 R"),
              std::string::npos);
    // The first image has no profile and keeps the plain device colour space, while the other two
    // both point at object 12.
    EXPECT_NE(test::ObjectBody(pdf, 4).find("/ColorSpace /DeviceRGB"), std::string::npos);
    EXPECT_NE(test::ObjectBody(pdf, 7).find("/ColorSpace [/ICCBased 12 0 R]"), std::string::npos);
    EXPECT_NE(test::ObjectBody(pdf, 10).find("/ColorSpace [/ICCBased 12 0 R]"), std::string::npos);
    const std::string profileHead = "<< /N 3 /Alternate /DeviceRGB /Length " + std::to_string(profile.size()) + " >>\n";
    EXPECT_EQ(test::ObjectBody(pdf, 12), profileHead + "stream\n" + profile + "\nendstream");
    // No object 13 means the shared profile was not written a second time.
    EXPECT_EQ(test::ObjectBody(pdf, 13), "");

    // Follows the file the way a reader does: the number after the last "startxref" leads to the
    // table. 10 is the length of "startxref\n".
    const std::size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    // 13 entries are the 12 objects and the free entry 0 in front.
    ASSERT_EQ(pdf.substr(xref, 30), "xref\n0 13\n0000000000 65535 f \n");
    for (int n = 1; n <= 12; ++n) {
        // "xref\n0 13\n" takes 10 bytes and each entry 20, so the entry of object n starts at 10 +
        // 20 * n, with its offset in the first ten digits.
        const std::size_t offset = std::stoul(pdf.substr(xref + 10 + 20 * n, 10));
        EXPECT_EQ(pdf.substr(offset, std::to_string(n).size() + 6), std::to_string(n) + " 0 obj") << n;
    }
    EXPECT_NE(pdf.find("trailer\n<< /Size 13 /Root 1 0 R >>"), std::string::npos);

    test::TempFolder folder;
    const std::u16string file = folder.File(u"pages.pdf");
    ASSERT_TRUE(WriteImagePdf(file, images).ok);
    // An outside reader has to accept the file too, as the checks above share the writer's idea of
    // the layout.
    EXPECT_TRUE(test::QpdfCheckPasses(file));
    EXPECT_EQ(test::QpdfPageCount(file), 3);
    // A PDF without pages is refused.
    EXPECT_FALSE(WriteImagePdf(folder.File(u"none.pdf"), {}).ok);
}

TEST(SingleImagePdfTest, WritesOnlyNewFilesAndNeverThroughLinks) {
    test::TempFolder folder;
    SingleImage image;
    image.data = "xyz";
    image.width = image.height = 1;
    image.pageWidth = image.pageHeight = 1;

    // A name outside ASCII shows that the path reaches the file system intact.
    const std::u16string fresh = folder.File(u"新.pdf");
    ASSERT_TRUE(WriteSingleImagePdf(fresh, image).ok);
    EXPECT_EQ(test::ReadBytes(fresh), BuildSingleImagePdf(image));

    const std::u16string existing = folder.Write(u"old.pdf", "keep me");
    EXPECT_FALSE(WriteSingleImagePdf(existing, image).ok);
    // Refusing is not enough: the old content must still be there, so the file can't have been
    // emptied before the refusal.
    EXPECT_EQ(test::ReadBytes(existing), "keep me");

#ifndef _WIN32  // making a symbolic link on Windows takes a privilege
    const std::u16string link = folder.File(u"link.pdf"), target = folder.File(u"target.pdf");
    // The link's target does not exist, so a writer that followed the link would create it, and
    // the check on `target` would notice.
    ASSERT_EQ(::symlink(ToUtf8(target).c_str(), ToUtf8(link).c_str()), 0);
    EXPECT_FALSE(WriteSingleImagePdf(link, image).ok);
    EXPECT_EQ(GetEntryType(target), EntryType::None);
#endif

    EXPECT_FALSE(WriteSingleImagePdf(folder.File(u"missing/out.pdf"), image).ok);
    // The writer must not create the missing parent folder either.
    EXPECT_EQ(GetEntryType(folder.File(u"missing")), EntryType::None);
}

}  // namespace
}  // namespace quillet
