/*
 * Builds small image files in memory and checks the resolution that ReadImageResolution finds in
 * their headers. Fixture calls turn options into bytes, the bytes go into a table of cases, and
 * ExpectResolutions reads and compares each one. Results are in dots per inch whatever unit the
 * file uses, and 0 on both axes stands for no usable resolution. A zero denominator gives NaN,
 * which is checked outside the tables because EXPECT_NEAR fails on it.
 */
#include "platform/image/image_resolution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "image_fixtures.h"

namespace quillet {
namespace {

using test::JpegOptions;
using test::MakeJpeg;

struct Case {
    const char* name;
    std::string bytes;
    double x;
    double y;
};

void ExpectResolutions(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        ImageResolution r = ReadImageResolution(c.bytes);
        EXPECT_NEAR(r.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(r.y, c.y, 1e-9) << c.name;
    }
}

// The unit is the JFIF code, where 2 means per centimetre. In EXIF and TIFF 2 means per inch and 3
// per centimetre, so the numbers cannot be carried over.
JpegOptions Jfif(int unit, int x, int y, std::string exif = {}) {
    JpegOptions s;
    s.densityUnit = unit;
    s.xDensity = x;
    s.yDensity = y;
    s.exif = std::move(exif);
    return s;
}

JpegOptions ExifOnly(std::string exif) {
    JpegOptions s;
    s.jfif = false;
    s.exif = std::move(exif);
    return s;
}

TEST(ImageResolutionTest, JpegUsesJfifLengthUnitsElseExif) {
    using test::MakeExif;
    // MakeExif takes each axis as numerator and denominator, so 600 / 2 gives 300, and 100 per
    // centimetre gives 100 * 2.54 = 254. A unit of 0 leaves the EXIF unit out, which means inches,
    // while 1 says that there is none.
    ExpectResolutions({
        {"JFIF per inch", MakeJpeg(Jfif(1, 300, 150)), 300, 150},
        {"JFIF per centimetre", MakeJpeg(Jfif(2, 118, 118)), 118 * 2.54, 118 * 2.54},
        {"JFIF per inch wins over EXIF", MakeJpeg(Jfif(1, 200, 200, MakeExif(false, 72, 1, 72, 1, 2))), 200, 200},
        {"JFIF aspect ratio only, no EXIF", MakeJpeg(Jfif(0, 1, 1)), 0, 0},
        {"JFIF aspect ratio only, then EXIF", MakeJpeg(Jfif(0, 1, 1, MakeExif(false, 600, 2, 300, 1, 2))), 300, 300},
        {"EXIF little-endian, inches by default", MakeJpeg(ExifOnly(MakeExif(false, 240, 1, 120, 1, 0))), 240, 120},
        {"EXIF big-endian, centimetres", MakeJpeg(ExifOnly(MakeExif(true, 100, 1, 50, 1, 3))), 254, 127},
        {"EXIF without a length unit", MakeJpeg(ExifOnly(MakeExif(true, 300, 1, 300, 1, 1))), 0, 0},
        {"EXIF pointing past its segment", MakeJpeg(ExifOnly(std::string("MM\0*\0\0\xFF\xFF", 8))), 0, 0},
        {"no JFIF, no EXIF", MakeJpeg(ExifOnly({})), 0, 0},
    });
    // A zero denominator is reported as not a number, never as infinity or 0/0 silently.
    ImageResolution r = ReadImageResolution(MakeJpeg(ExifOnly(MakeExif(false, 300, 0, 300, 1, 2))));
    // The axes are judged separately: a bad x leaves the y of 300 / 1 as it is.
    EXPECT_TRUE(std::isnan(r.x));
    EXPECT_EQ(r.y, 300);
}

TEST(ImageResolutionTest, PngBmpTiffAndGif) {
    const QImage pattern = test::PatternImage(6, 4);
    const std::string perMetre = test::PhysChunkData(11811, 5906, 1);
    const std::string aspectOnly = test::PhysChunkData(11811, 11811, 0);
    std::string badChecksum = test::MakePng(pattern, &perMetre);
    // The type takes 4 bytes and the pHYs data 9, so 13 bytes on is the first byte of the CRC; the
    // density itself stays readable.
    badChecksum[badChecksum.find("pHYs") + 13] ^= 1;
    const std::string gif = test::MakeGif(2, 2, {qRgb(0, 0, 0)}, {{0, 0, 0, 0}});
    ExpectResolutions({
        {"PNG pHYs per metre", test::MakePng(pattern, &perMetre), 11811 * 0.0254, 5906 * 0.0254},
        {"PNG pHYs without unit", test::MakePng(pattern, &aspectOnly), 0, 0},
        {"PNG pHYs with a wrong checksum", badChecksum, 0, 0},
        {"PNG without pHYs", test::MakePng(pattern), 0, 0},
        {"BMP pixels per metre", test::MakeBmp(pattern, 3780, 7559), 3780 * 0.0254, 7559 * 0.0254},
        {"BMP zero and negative", test::MakeBmp(pattern, 0, -100), 0, 0},
        {"TIFF per inch", test::MakeTiff({pattern}, 300, 200, 2), 300, 200},
        {"TIFF per centimetre", test::MakeTiff({pattern}, 100, 100, 3), 254, 254},
        {"TIFF without a unit", test::MakeTiff({pattern}, 300, 300, 1), 0, 0},
        {"TIFF without resolution tags", test::MakeTiff({pattern}, 0, 0, 2), 0, 0},
        {"GIF stores none", gif, 0, 0},
        {"not an image", "hello", 0, 0},
        {"truncated TIFF", test::MakeTiff({pattern}, 300, 300, 2).substr(0, 10), 0, 0},
    });
}

}  // namespace
}  // namespace quillet
