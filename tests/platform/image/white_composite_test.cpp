/*
 * Checks the white-background compositing helpers one value at a time and then a row at a time.
 * The single-value tests compare against a floating-point reference and worked numbers. The row
 * test feeds the same three pixels in several memory layouts and expects identical RGB bytes.
 */
#include "platform/image/white_composite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quillet {
namespace {

// The exact composite onto white, computed in floating point.
int Reference(int c, int a) { return static_cast<int>(std::lround((c * a + 255.0 * (255 - a)) / 255.0)); }

// The numerator is whole and 255 is odd, so the quotient never falls exactly on a half and the
// rounding direction of ties cannot matter.
TEST(WhiteCompositeTest, StraightAlphaMatchesTheRoundedFormulaForEveryValue) {
    for (int a = 0; a <= 255; ++a) {
        for (int c = 0; c <= 255; ++c) {
            ASSERT_EQ(OverWhite(c, a), Reference(c, a)) << "c=" << c << " a=" << a;
        }
    }
}

TEST(WhiteCompositeTest, PremultipliedAlphaAddsTheUncoveredWhite) {
    EXPECT_EQ(PremultipliedOverWhite(0, 0), 255);      // fully transparent
    EXPECT_EQ(PremultipliedOverWhite(0, 255), 0);      // opaque black
    // White shows through the uncovered part: 64 + (255 - 128) = 191. The next case would reach
    // 200 + 155 = 355 without the clamp.
    EXPECT_EQ(PremultipliedOverWhite(64, 128), 191);   // half-covered
    EXPECT_EQ(PremultipliedOverWhite(200, 100), 255);  // invalid data is clamped
}

TEST(WhiteCompositeTest, RowsKeepChannelOrderOfEachLayout) {
    // One opaque red-green-blue pixel, one half-transparent black, one fully transparent.
    const std::vector<std::uint32_t> argb = {0xFF102030u, 0x80000000u, 0x00123456u};
    // Bytes in memory order here, packed words with alpha on top above.
    const std::vector<std::uint8_t> rgba = {0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0x80, 0x12, 0x34, 0x56, 0};
    const std::vector<std::uint8_t> expected = {0x10, 0x20, 0x30, 127, 127, 127, 255, 255, 255};
    std::vector<std::uint8_t> out(9);
    Argb32OntoWhite(argb.data(), 3, out.data());
    EXPECT_EQ(out, expected);
    RgbaOntoWhite(rgba.data(), 3, out.data());
    EXPECT_EQ(out, expected);
    const std::vector<std::uint32_t> premultiplied = {0xFF102030u, 0x80000000u, 0x00000000u};
    PremultipliedArgb32OntoWhite(premultiplied.data(), 3, out.data());
    EXPECT_EQ(out, expected);

    Xrgb32ToRgb(argb.data(), 1, out.data());  // the top byte is ignored
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 3), (std::vector<std::uint8_t>{0x10, 0x20, 0x30}));
    const std::uint8_t grey[2] = {7, 250};
    GreyToRgb(grey, 2, out.data());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 6), (std::vector<std::uint8_t>{7, 7, 7, 250, 250, 250}));
}

}  // namespace
}  // namespace quillet
