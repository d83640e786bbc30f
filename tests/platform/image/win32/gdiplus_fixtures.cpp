/*
 * Builds image files in memory from pixels the tests know exactly. The pattern functions make the
 * pixels, which are then laid out as PNG, BMP or TIFF bytes or handed to the GDI+ encoder. For
 * JPEG, the encoder's application segments are stripped and the requested ones inserted.
 * MaxDifferenceOnWhite closes the circle by comparing decoded RGB rows with the source pixels
 * composited onto white. The functions share no state.
 */
#include "gdiplus_fixtures.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "image_bytes.h"
#include "jpeg_fixture.h"
#include "platform/image/white_composite.h"
#include "platform/win32/gdiplus_use.h"
#include "platform/win32/image/gdiplus_objects.h"

namespace quillet::test {
namespace {

// The cast drops the higher bits, so no mask is needed: 0x80FF3366 shifted by 16 gives 0xFF.
std::uint8_t Channel(std::uint32_t argb, int shift) { return static_cast<std::uint8_t>(argb >> shift); }

std::string Zlib(const std::string& raw) {
    // compressBound gives the worst case for the buffer. compress then overwrites size with the
    // length really used, and the string is cut to it.
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    out.resize(size);
    return out;
}

}  // namespace

Pixels Pattern(int width, int height) {
    Pixels p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red grows with x, green with y and blue along the diagonal. In a 3 by 2 pattern, the
            // pixel at (1, 1) gets 255 / 2 = 127, 255 / 1 = 255 and 510 / 3 = 170. The max keeps a
            // width or height of 1 from dividing by zero.
            std::uint32_t r = (x * 255) / std::max(1, width - 1), g = (y * 255) / std::max(1, height - 1),
                          b = ((x + y) * 255) / std::max(1, width + height - 2);
            p.argb.push_back(0xFF000000u | (r << 16) | (g << 8) | b);
        }
    }
    return p;
}

Pixels GreyPattern(int width, int height) {
    Pixels p = Pattern(width, height);
    for (std::uint32_t& c : p.argb) {
        // Red depends on x alone, so each column has a single grey value and all rows are alike.
        std::uint32_t v = Channel(c, 16);
        c = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
    return p;
}

std::string PngFile(const Pixels& pixels, int colourType, std::uint32_t pixelsPerMetre) {
    std::string raw;
    for (int y = 0; y < pixels.height; ++y) {
        // PNG puts a filter type before each row, and 0 means unfiltered. A 3 by 2 RGB image thus
        // has 2 * (1 + 9) = 20 raw bytes.
        raw.push_back('\0');
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t c = pixels.At(x, y);
            if (colourType == 0) {
                raw.push_back(static_cast<char>(Channel(c, 16)));
                continue;
            }
            raw += {static_cast<char>(Channel(c, 16)), static_cast<char>(Channel(c, 8)), static_cast<char>(Channel(c, 0))};
            if (colourType == 6) raw.push_back(static_cast<char>(Channel(c, 24)));
        }
    }
    std::string png = AssemblePng(pixels.width, pixels.height, 8, colourType, Zlib(raw));
    if (pixelsPerMetre > 0) {
        const std::string phys = PhysChunkData(pixelsPerMetre, pixelsPerMetre, 1);
        png = ReplacePngChunk(png, "pHYs", &phys);
    }
    return png;
}

std::string BmpFile(const Pixels& pixels, std::int32_t pixelsPerMetre) {
    return Bmp24(pixels.width, pixels.height, pixelsPerMetre, pixelsPerMetre,
                 [&pixels](int x, int y) { return pixels.At(x, y); });
}

// Each directory: its entries, then its values (resolutions, the profile),
// then its strip; the next directory follows.
std::string TiffFile(const std::vector<TiffPageFixture>& pages) {
    // The explicit length keeps the zero byte that a plain literal would end at. The header takes
    // eight bytes, so the first directory starts at offset 8.
    std::string t("II*\0", 4);
    AppendU32LE(t, 8);
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const TiffPageFixture& page = pages[k];
        struct Entry {
            std::uint32_t tag, type, count, value;
        };
        std::vector<Entry> entries;
        std::string values;
        const std::uint32_t w = page.pixels.width, h = page.pixels.height, stripBytes = 3 * w * h;
        const bool resolution = page.xRes > 0;
        // The number of entries must be known before any value is stored, because the values start
        // behind the directory. With the 11 fixed entries and a directory at 8, they start at 8 +
        // 2 + 132 + 4 = 146.
        std::size_t count = 11 + (resolution ? 3 : 0) + (page.orientation ? 1 : 0) + (page.iccProfile.empty() ? 0 : 1);
        const std::uint32_t directoryAt = static_cast<std::uint32_t>(t.size());
        const std::uint32_t valuesAt = directoryAt + 2 + 12 * static_cast<std::uint32_t>(count) + 4;
        // Stores bytes too long for an entry and returns their offset in the file. Padding to an
        // even length keeps the next offset even, as TIFF requires.
        auto value = [&](const std::string& bytes) {
            std::uint32_t at = valuesAt + static_cast<std::uint32_t>(values.size());
            values += bytes;
            if (values.size() % 2) values.push_back('\0');
            return at;
        };
        std::string bits;
        for (int i = 0; i < 3; ++i) AppendU16LE(bits, 8);
        // A TIFF rational is a numerator and a denominator. Thousandths keep three decimals, so
        // 300 becomes 300000 / 1000.
        auto rational = [](double v) {
            std::string r;
            AppendU32LE(r, static_cast<std::uint32_t>(std::lround(v * 1000)));
            AppendU32LE(r, 1000);
            return r;
        };
        entries.push_back({0x00FE, 4, 1, page.reducedResolution ? 1u : 0u});
        entries.push_back({0x0100, 4, 1, w});
        entries.push_back({0x0101, 4, 1, h});
        // Three 16-bit numbers take six bytes and do not fit the four-byte value field, so the
        // entry holds their offset.
        entries.push_back({0x0102, 3, 3, value(bits)});
        entries.push_back({0x0103, 3, 1, 1});
        entries.push_back({0x0106, 3, 1, 2});
        if (page.orientation) entries.push_back({0x0112, 3, 1, static_cast<std::uint32_t>(page.orientation)});
        std::uint32_t stripAt = 0;  // filled in below
        entries.push_back({0x0111, 4, 1, 0});
        entries.push_back({0x0115, 3, 1, 3});
        entries.push_back({0x0116, 4, 1, h});
        entries.push_back({0x0117, 4, 1, stripBytes});
        if (resolution) {
            entries.push_back({0x011A, 5, 1, value(rational(page.xRes))});
            entries.push_back({0x011B, 5, 1, value(rational(page.yRes))});
        }
        entries.push_back({0x011C, 3, 1, 1});
        if (resolution) entries.push_back({0x0128, 3, 1, static_cast<std::uint32_t>(page.unit)});
        if (!page.iccProfile.empty())
            entries.push_back({0x8773, 7, static_cast<std::uint32_t>(page.iccProfile.size()), value(page.iccProfile)});
        // A count that disagrees with the entries would shift every offset already handed out.
        if (entries.size() != count) throw std::logic_error("TIFF entry count");
        // TIFF wants ascending tags, and the entries were not added in that order: 0x0112 goes in
        // before 0x0111.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        // Only now are all values gathered and the strip's place known, so its entry is patched
        // while writing. For a first page of 6 by 5 pixels without optional tags, the strip is at
        // 146 + 6 = 152 and the next directory at 152 + 90 = 242. An offset of 0 ends the chain.
        stripAt = valuesAt + static_cast<std::uint32_t>(values.size());
        const std::uint32_t nextAt = k + 1 < pages.size() ? stripAt + stripBytes + (stripBytes % 2) : 0;
        AppendU16LE(t, static_cast<std::uint32_t>(count));
        for (Entry e : entries) {
            if (e.tag == 0x0111) e.value = stripAt;
            AppendU16LE(t, e.tag);
            AppendU16LE(t, e.type);
            AppendU32LE(t, e.count);
            // A single 16-bit number sits in the first two bytes of the value field, followed by
            // padding.
            if (e.type == 3 && e.count == 1) {
                AppendU16LE(t, e.value);
                AppendU16LE(t, 0);
            } else {
                AppendU32LE(t, e.value);
            }
        }
        AppendU32LE(t, nextAt);
        t += values;
        for (std::uint32_t c : page.pixels.argb)
            t += {static_cast<char>(Channel(c, 16)), static_cast<char>(Channel(c, 8)), static_cast<char>(Channel(c, 0))};
        // This byte is already counted in nextAt, and leaving it out would misplace the next
        // directory.
        if (stripBytes % 2) t.push_back('\0');
    }
    return t;
}

std::string EncodeWithGdiplus(const Pixels& pixels, const wchar_t* mime) {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    // Declared before the bitmap, so it is destroyed after it: GDI+ objects have to be gone before
    // GDI+ shuts down.
    win32::GdiplusUse gdiplus;
    GpBitmap* raw = nullptr;
    if (GdipCreateBitmapFromScan0(pixels.width, pixels.height, 0, PixelFormat32bppARGB, nullptr, &raw) != Ok)
        throw std::runtime_error("GdipCreateBitmapFromScan0");
    win32::GdipBitmap bitmap(raw);
    const Rect all(0, 0, pixels.width, pixels.height);
    BitmapData bits{};
    GdipBitmapLockBits(raw, &all, ImageLockModeWrite, PixelFormat32bppARGB, &bits);
    // The rows are copied one by one because the stride is counted in bytes and need not equal the
    // packed row length.
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(&pixels.argb[static_cast<std::size_t>(y) * pixels.width], pixels.width,
                    reinterpret_cast<std::uint32_t*>(static_cast<char*>(bits.Scan0) + y * bits.Stride));
    // The pixels have to be unlocked before the bitmap is saved.
    GdipBitmapUnlockBits(raw, &bits);
    std::string out;
    if (!win32::SaveToMemory(raw, mime, out)) throw std::runtime_error("SaveToMemory");
    return out;
}

std::string WithJpegSegment(std::string_view jpeg, int marker, std::string_view payload) {
    std::string segment{'\xFF', static_cast<char>(marker)};
    // The length counts its own two bytes but not the marker, high byte first: 300 bytes of
    // payload give 302, written as 01 2E. More than 65533 bytes would not fit.
    const std::uint32_t length = static_cast<std::uint32_t>(payload.size() + 2);
    segment += {static_cast<char>(length >> 8), static_cast<char>(length)};
    segment += payload;
    return std::string(jpeg.substr(0, 2)) + segment + std::string(jpeg.substr(2));
}

// GDI+'s segments up to the first scan without its own APPn segments, so
// that the ones asked for are the only ones.
std::string WithoutApplicationSegments(std::string_view jpeg) {
    std::string out(jpeg.substr(0, 2));
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
        const std::size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        if (marker == 0xDA) break;  // the scan and everything after it stay
        if (marker < 0xE0 || marker > 0xEF) out.append(jpeg.substr(at, 2 + length));
        // The marker's two bytes come on top of the length, so a segment of length 16 moves the
        // position by 18.
        at += 2 + length;
    }
    // Compressed scan data has no segment lengths to follow, so the rest is copied whole.
    return out + std::string(jpeg.substr(at));
}

std::string MakeJpeg(const JpegOptions& options) {
    if (options.components != 3 || options.progressive || options.arithmetic || options.restartInterval != 0)
        throw std::invalid_argument("GDI+ makes baseline RGB JPEG files only");
    std::string jpeg = WithoutApplicationSegments(EncodeWithGdiplus(Pattern(options.width, options.height), L"image/jpeg"));
    // Each insertion lands right after SOI, ahead of earlier ones. Going backwards therefore keeps
    // the APP2 segments in the given order, and adding Exif and then JFIF puts JFIF first.
    for (auto it = options.app2.rbegin(); it != options.app2.rend(); ++it) jpeg = WithJpegSegment(jpeg, 0xE2, *it);
    if (!options.exif.empty()) jpeg = WithJpegSegment(jpeg, 0xE1, std::string("Exif\0\0", 6) + options.exif);
    if (options.jfif) {
        // The identifier with its zero byte and the version 1.1. With unit, densities and an empty
        // thumbnail size, the payload comes to 14 bytes.
        std::string jfif("JFIF\0\1\1", 7);
        jfif.push_back(static_cast<char>(options.densityUnit));
        jfif += {static_cast<char>(options.xDensity >> 8), static_cast<char>(options.xDensity),
                 static_cast<char>(options.yDensity >> 8), static_cast<char>(options.yDensity), '\0', '\0'};
        jpeg = WithJpegSegment(jpeg, 0xE0, jfif);
    }
    return jpeg;
}

// Returns -1 when the number of bytes does not fit the pixels, so a caller that only checks an
// upper limit must compare the sizes first. Otherwise the worst channel counts: half-transparent
// black at alpha 128 should be 127, and a decoded 126 gives 1.
int MaxDifferenceOnWhite(const Pixels& expected, const std::vector<std::uint8_t>& rgb) {
    if (rgb.size() != 3 * expected.argb.size()) return -1;
    int worst = 0;
    for (std::size_t i = 0; i < expected.argb.size(); ++i) {
        const std::uint32_t c = expected.argb[i], a = Channel(c, 24);
        const int want[3] = {OverWhite(Channel(c, 16), a), OverWhite(Channel(c, 8), a), OverWhite(Channel(c, 0), a)};
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(want[k] - rgb[3 * i + k]));
    }
    return worst;
}

}  // namespace quillet::test
