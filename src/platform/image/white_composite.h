#pragma once
// Compositing 8-bit pixels onto opaque white, exactly:
//   out = round((c * a + 255 * (255 - a)) / 255)
// for straight (non-premultiplied) alpha, and out = c + 255 - a for
// premultiplied alpha. The results are 8-bit RGB triplets.
#include <cstddef>
#include <cstdint>

namespace quillet {

inline std::uint8_t OverWhite(std::uint32_t c, std::uint32_t a) {
    // 255 is odd, so x / 255 is never halfway and + 127 rounds to nearest.
    return static_cast<std::uint8_t>((c * a + 255u * (255u - a) + 127u) / 255u);
}

inline std::uint8_t PremultipliedOverWhite(std::uint32_t c, std::uint32_t a) {
    std::uint32_t v = c + 255u - a;  // c <= a in valid data; clamp the rest
    return static_cast<std::uint8_t>(v > 255u ? 255u : v);
}

// Bytes R, G, B, A.
void RgbaOntoWhite(const std::uint8_t* rgba, std::size_t count, std::uint8_t* rgb);
// 32-bit words 0xAARRGGBB, straight or premultiplied alpha.
void Argb32OntoWhite(const std::uint32_t* argb, std::size_t count, std::uint8_t* rgb);
void PremultipliedArgb32OntoWhite(const std::uint32_t* argb, std::size_t count, std::uint8_t* rgb);
// 32-bit words 0xffRRGGBB whose top byte is to be ignored.
void Xrgb32ToRgb(const std::uint32_t* xrgb, std::size_t count, std::uint8_t* rgb);
// Bytes R, G, B, X whose fourth byte is to be ignored.
void RgbxToRgb(const std::uint8_t* rgbx, std::size_t count, std::uint8_t* rgb);
void GreyToRgb(const std::uint8_t* grey, std::size_t count, std::uint8_t* rgb);

}  // namespace quillet
