// Whole image conversions of the Windows build, decoded and encoded through
// GDI+: the file's structure, qpdf's check and poppler's rendering of it.
#include "convert/image_to_pdf.h"

#include <gtest/gtest.h>

#include <vector>

#include "gdiplus_fixtures.h"
#include "image_bytes.h"
#include "jpeg_fixture.h"
#include "pdf_structure.h"
#include "platform/files.h"
#include "platform/image/png_chunks.h"
#include "platform/utf.h"
#include "run_command.h"

namespace quillet {
namespace {

using test::Pixels;

// This text is compared whole, while the one below is only matched as the start of a message,
// because more text may follow it.
constexpr char16_t kCannotDecode[] = u"无法解码图片";
constexpr char16_t kConversionFailed[] = u"图片转PDF失败";

// Page `page` as poppler renders it at `dpi`, as 8-bit RGB rows. Poppler
// smooths images drawn at less than four times their size, so the page is
// rendered at four times `dpi` and each pixel taken from the middle of its
// 4 x 4 block. Empty when rendering fails.
struct Rendered {
    // Width and height count pixels at the requested dpi, not at the fourfold rendering. They stay
    // 0 when rendering fails.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
Rendered RenderPage(const std::u16string& pdf, int dpi, int page = 1) {
    const std::string in = ToUtf8(pdf), number = std::to_string(page);
    // With -singlefile the tool adds only .ppm to the given name, without a page number, so the
    // result is found at a fixed path. Giving the same number to -f and -l limits the run to one
    // page.
    test::RunCommand({"pdftoppm", "-singlefile", "-f", number, "-l", number, "-r", std::to_string(4 * dpi), in,
                      in + ".render"});
    std::string ppm = test::ReadBytes(pdf + u".render.ppm");
    // Removed as soon as it is read, so a later rendering that fails cannot pick up this picture.
    RemoveFile(pdf + u".render.ppm");
    int width = 0, height = 0, maximum = 0, consumed = 0;
    // The %n is not counted in the return value, so a full header gives 3. A maximum of 255 means
    // one byte per sample, which the offsets below rely on.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3 || maximum != 255)
        return {};
    // A single whitespace byte separates the header from the samples, hence the 1 added to the
    // header's length.
    const std::size_t start = static_cast<std::size_t>(consumed) + 1;
    // Checked before any sample is read, so a cut file gives an empty result instead of a read
    // past the end.
    if (ppm.size() < start + 3u * width * height) return {};
    Rendered r{width / 4, height / 4, {}};
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            // Takes row 2 and column 2 of each block, counted from 0. For x = 1 and y = 0 in a
            // rendering 120 pixels wide that is row 2, column 6, so the sample lies 3 * (2 * 120 +
            // 6) = 738 bytes after the start.
            const std::size_t at = start + 3 * (static_cast<std::size_t>(4 * y + 2) * width + 4 * x + 2);
            r.rgb.insert(r.rgb.end(), ppm.begin() + at, ppm.begin() + at + 3);
        }
    }
    return r;
}

// Pixels of the page: the source as it is shown (4 x 4 blocks sampled, so
// sizes must match exactly).
int Difference(const Pixels& expected, const Rendered& page) {
    if (page.width != expected.width || page.height != expected.height) return -1;
    return test::MaxDifferenceOnWhite(expected, page.rgb);
}

// Keeps the colours and gives each pixel an alpha that depends on its index: 0, 41, 82 and so on,
// with pixel 7 wrapping to 287 - 256 = 31. As 41 is odd, 256 pixels in a row run through all 256
// alpha values, from fully clear to opaque.
Pixels Transparent(Pixels p) {
    for (std::size_t i = 0; i < p.argb.size(); ++i) p.argb[i] = (p.argb[i] & 0xFFFFFF) | ((i * 41 % 256) << 24);
    return p;
}

class GdiplusImageToPdfTest : public ::testing::Test {
protected:
    struct Result {
        ConvertResult result;
        std::u16string output;
        std::string pdf;
    };
    // Appends .pdf to the whole name, extension included, so photo.jpg and photo.png in one test
    // get separate outputs.
    Result Convert(const std::u16string& name, const std::string& bytes) {
        Result r;
        r.output = folder.File(name + u".pdf");
        r.result = ImageToPdf(folder.Write(name, bytes), r.output);
        r.pdf = test::ReadBytes(r.output);
        return r;
    }
    test::TempFolder folder;
};

TEST_F(GdiplusImageToPdfTest, EmbedsAJpegByteForByte) {
    test::JpegOptions options;
    options.width = 40;
    options.height = 24;
    // Unit 1 in a JFIF header means dots per inch.
    options.densityUnit = 1;
    options.xDensity = options.yDensity = 144;
    const std::string jpeg = test::MakeJpeg(options);
    // The extension selects the embedding path in either spelling and in any of these cases.
    for (const char16_t* name : {u"photo.jpg", u"PHOTO.JPEG"}) {
        Result r = Convert(name, jpeg);
        ASSERT_TRUE(r.result.ok) << ToUtf8(r.result.errorText);
        EXPECT_EQ(test::ImageStreamBytes(r.pdf), jpeg);
        EXPECT_NE(test::ObjectBody(r.pdf, 4).find("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"),
                  std::string::npos);
        // 40 pixels at 144 dpi are 40 * 72 / 144 = 20 points, and 24 pixels are 12.
        EXPECT_EQ(test::MediaBox(r.pdf), "0 0 20 12");
        EXPECT_TRUE(test::QpdfCheckPasses(r.output));
        // Rendering at the image's own 144 dpi gives one sample per source pixel. The wide
        // tolerance allows for the loss in JPEG coding.
        EXPECT_LE(Difference(test::Pattern(40, 24), RenderPage(r.output, 144)), 40);
    }
    // The same file under another name is decoded and re-encoded.
    Result png = Convert(u"photo.png", jpeg);
    ASSERT_TRUE(png.result.ok);
    EXPECT_NE(test::ObjectBody(png.pdf, 4).find("/Filter /FlateDecode"), std::string::npos);
}

TEST_F(GdiplusImageToPdfTest, EveryOtherFormatBecomesFlateDataOfItsPixelsOnWhite) {
    const Pixels rgb = test::Pattern(30, 20), alpha = Transparent(rgb), grey = test::GreyPattern(30, 20);
    struct Case {
        const char16_t* name;
        std::string bytes;
        // A reference, so the pixel arrays above must outlive the table.
        const Pixels& shown;
        const char* colours;
        // The largest difference allowed per colour value. A negative number skips the comparison
        // with the rendering, as the palette row does, whose pixels are not those of its shown
        // field.
        int tolerance;
    } cases[] = {
        {u"rgb.png", test::PngFile(rgb, 2), rgb, "/DeviceRGB", 1},
        {u"alpha.png", test::PngFile(alpha, 6), alpha, "/DeviceRGB", 2},
        {u"grey.png", test::PngFile(grey, 0), grey, "/DeviceGray", 1},
        {u"grey.bmp", test::BmpFile(grey, 0), grey, "/DeviceGray", 1},  // decoded, found grey
        {u"scan.bmp", test::BmpFile(rgb, 0), rgb, "/DeviceRGB", 1},
        {u"scan.tif", test::TiffFile({{rgb, 96, 96, 2, 0, {}, false}}), rgb, "/DeviceRGB", 1},
        {u"palette.gif", test::MakeGif(30, 20, {0x102030, 0xF0E0D0}, {std::vector<std::uint8_t>(600, 1)}), rgb,
         "/DeviceRGB", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        Result r = Convert(c.name, c.bytes);
        ASSERT_TRUE(r.result.ok) << ToUtf8(r.result.errorText);
        const std::string image = test::ObjectBody(r.pdf, 4);
        EXPECT_NE(image.find(std::string("/ColorSpace ") + c.colours + " /BitsPerComponent 8 /Filter /FlateDecode"),
                  std::string::npos);
        // Predictor 15 means PNG row filters: each row of 30 pixels is preceded by one filter
        // byte, which makes 91 bytes in RGB and 31 in grey.
        EXPECT_NE(image.find("/Predictor 15 /Columns 30"), std::string::npos);
        EXPECT_EQ(test::MediaBox(r.pdf), "0 0 22.5000 15");  // 96 dpi
        EXPECT_TRUE(test::QpdfCheckPasses(r.output));
        const std::string data = test::ImageStreamBytes(r.pdf);
        // The last argument is the number of bytes per pixel and has to agree with the colour
        // space named in the object.
        EXPECT_TRUE(CheckPngRows(data, 30, 20, std::string(c.colours) == "/DeviceGray" ? 1 : 3));
        if (c.tolerance >= 0) {
            EXPECT_LE(Difference(c.shown, RenderPage(r.output, 96)), c.tolerance);
        }
    }
}

TEST_F(GdiplusImageToPdfTest, TiffPagesBecomePagesAtTheirOwnSizeAndOrientation) {
    std::vector<test::TiffPageFixture> pages = {
        {test::Pattern(30, 20), 300, 300, 2, 0, {}, false},
        {test::Pattern(6, 4), 0, 0, 2, 0, {}, true},  // the thumbnail of the first page
        {test::Pattern(40, 10), 200, 100, 2, 6, {}, false},  // turned a quarter clockwise
    };
    Result r = Convert(u"scan.tiff", test::TiffFile(pages));
    ASSERT_TRUE(r.result.ok) << ToUtf8(r.result.errorText);
    EXPECT_TRUE(test::QpdfCheckPasses(r.output));
    // Three images go in and two pages come out, because the thumbnail is left out.
    EXPECT_EQ(test::QpdfPageCount(r.output), 2);
    // 30 and 20 pixels at 300 dpi are 7.2 and 4.8 points.
    EXPECT_NE(r.pdf.find("/MediaBox [0 0 7.2000 4.8000]"), std::string::npos);
    // The two resolutions belong to the stored axes: 40 pixels at 200 dpi are 14.4 points and 10
    // pixels at 100 dpi are 7.2. The quarter turn then swaps them, so the resolutions must turn
    // together with the pixels.
    EXPECT_NE(r.pdf.find("/MediaBox [0 0 7.2000 14.4000]"), std::string::npos);  // 10 x 40 pixels shown
}

TEST_F(GdiplusImageToPdfTest, ResolutionsOfZeroArePlacedAt96Dpi) {
    const Pixels rgb = test::Pattern(30, 20);
    test::JpegOptions noDensity;
    noDensity.width = 30;
    noDensity.height = 20;
    // Without the JFIF header the file has no place for a density there, so the converter must
    // fall back to its default.
    noDensity.jfif = false;
    for (auto [name, bytes] : {std::pair{u"none.png", test::PngFile(rgb, 2)},
                               std::pair{u"none.bmp", test::BmpFile(rgb, 0)},
                               std::pair{u"none.jpg", test::MakeJpeg(noDensity)}}) {
        Result r = Convert(name, bytes);
        ASSERT_TRUE(r.result.ok);
        EXPECT_EQ(test::MediaBox(r.pdf), "0 0 22.5000 15");
    }
}

TEST_F(GdiplusImageToPdfTest, FailuresSayWhyAndLeaveNoFile) {
    const std::string png = test::PngFile(test::Pattern(4, 4), 2);
    // The PNG signature and first chunk take 8 + 25 = 33 bytes, so a cut at 30 ends inside that
    // chunk.
    for (auto [name, bytes] : {std::pair{u"text.png", std::string("this is no image")},
                               std::pair{u"cut.png", png.substr(0, 30)}, std::pair{u"empty.bmp", std::string()}}) {
        SCOPED_TRACE(ToUtf8(name));
        Result r = Convert(name, bytes);
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.errorText, kCannotDecode);
        EXPECT_FALSE(PathPresent(r.output));
    }
    // Here the picture itself is good and only the destination fails, as its folder does not
    // exist. That must give the other message, not the one about decoding.
    const ConvertResult missing = ImageToPdf(folder.Write(u"fine.png", png), folder.File(u"no folder\\out.pdf"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.errorText.starts_with(kConversionFailed)) << ToUtf8(missing.errorText);
}

}  // namespace
}  // namespace quillet
