/*
 * Turns rows of 8-bit pixels in several layouts into packed RGB, blending onto white where the
 * layout has alpha. Each function takes a count of pixels, not bytes, and writes three bytes per
 * pixel, so rgb must have room for 3 * count; a count of 0 writes nothing.
 */
#include "platform/image/white_composite.h"

namespace quillet {

void RgbaOntoWhite(const std::uint8_t* rgba, std::size_t count, std::uint8_t* rgb) {
    for (std::size_t i = 0; i < count; ++i, rgba += 4, rgb += 3) {
        std::uint32_t a = rgba[3];
        // A shortcut with the same result as the formula: at a = 255, (c * 255 + 127) / 255 is c.
        if (a == 255) {
            rgb[0] = rgba[0], rgb[1] = rgba[1], rgb[2] = rgba[2];
        } else {
            rgb[0] = OverWhite(rgba[0], a), rgb[1] = OverWhite(rgba[1], a), rgb[2] = OverWhite(rgba[2], a);
        }
    }
}

void Argb32OntoWhite(const std::uint32_t* argb, std::size_t count, std::uint8_t* rgb) {
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
        // Shifts work on the word's value, so byte order in memory doesn't matter. 0x80FF0000 has
        // a = 128 and comes out as 255, 127, 127.
        std::uint32_t p = argb[i], a = p >> 24;
        rgb[0] = OverWhite((p >> 16) & 0xFF, a);
        rgb[1] = OverWhite((p >> 8) & 0xFF, a);
        rgb[2] = OverWhite(p & 0xFF, a);
    }
}

void PremultipliedArgb32OntoWhite(const std::uint32_t* argb, std::size_t count, std::uint8_t* rgb) {
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
        std::uint32_t p = argb[i], a = p >> 24;
        // Colour is already scaled by alpha, so only the white share is added: 0x80800000 also
        // gives 255, 127, 127.
        rgb[0] = PremultipliedOverWhite((p >> 16) & 0xFF, a);
        rgb[1] = PremultipliedOverWhite((p >> 8) & 0xFF, a);
        rgb[2] = PremultipliedOverWhite(p & 0xFF, a);
    }
}

void Xrgb32ToRgb(const std::uint32_t* xrgb, std::size_t count, std::uint8_t* rgb) {
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
        std::uint32_t p = xrgb[i];
        // The cast keeps the low 8 bits, which drops the bytes above the wanted one.
        rgb[0] = static_cast<std::uint8_t>(p >> 16);
        rgb[1] = static_cast<std::uint8_t>(p >> 8);
        rgb[2] = static_cast<std::uint8_t>(p);
    }
}

void RgbxToRgb(const std::uint8_t* rgbx, std::size_t count, std::uint8_t* rgb) {
    for (std::size_t i = 0; i < count; ++i, rgbx += 4, rgb += 3) {
        rgb[0] = rgbx[0], rgb[1] = rgbx[1], rgb[2] = rgbx[2];
    }
}

void GreyToRgb(const std::uint8_t* grey, std::size_t count, std::uint8_t* rgb) {
    // Output grows three times as fast as input, so the two buffers must not overlap.
    for (std::size_t i = 0; i < count; ++i, rgb += 3) rgb[0] = rgb[1] = rgb[2] = grey[i];
}

}  // namespace quillet
