// PNG encoding through GDI+'s PNG encoder, into memory.
//
// RGB rows go onto a 24-bit RGB bitmap, which GDI+ saves as 8-bit
// truecolour. GDI+ has no greyscale PNG: grey rows go onto an 8-bit indexed
// bitmap whose palette is the 256 greys in order, so that each index is its
// grey; GDI+ saves that as a palette PNG, which becomes the greyscale PNG of
// the same rows once the palette is dropped and the header says greyscale.
// Should GDI+ save the palette otherwise, the grey rows are saved as RGB.
#include "platform/image/png_writer.h"

#include <zlib.h>

#include <new>
#include <vector>

#include "platform/image/png_chunks.h"
#include "platform/win32/gdiplus_use.h"
#include "platform/win32/image/gdiplus_objects.h"

namespace quillet {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using win32::GdipBitmap;

namespace {

GdipBitmap FilledBitmap(int width, int height, PixelFormat format, const PngRowSource& rows, int colours) {
    GpBitmap* raw = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &raw) != Ok) return nullptr;
    GdipBitmap bitmap(raw);
    if (format == PixelFormat8bppIndexed) {
        std::vector<unsigned char> block(sizeof(ColorPalette) + 256 * sizeof(ARGB));
        auto* palette = reinterpret_cast<ColorPalette*>(block.data());
        palette->Flags = PaletteFlagsGrayScale;
        palette->Count = 256;
        for (ARGB i = 0; i < 256; ++i) palette->Entries[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
        if (GdipSetImagePalette(raw, palette) != Ok) return nullptr;
    }
    const Rect all(0, 0, width, height);
    BitmapData bits{};
    if (GdipBitmapLockBits(raw, &all, ImageLockModeWrite, format, &bits) != Ok) return nullptr;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * colours);
    for (int y = 0; y < height; ++y) {
        rows(y, row.data());
        auto* out = static_cast<std::uint8_t*>(bits.Scan0) + static_cast<std::ptrdiff_t>(y) * bits.Stride;
        if (format == PixelFormat8bppIndexed) {
            std::copy(row.begin(), row.end(), out);
        } else if (colours == 1) {  // grey rows onto RGB
            for (int x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = row[x];
        } else {  // GDI+ keeps blue first
            for (int x = 0; x < width; ++x) {
                out[3 * x] = row[3 * x + 2];
                out[3 * x + 1] = row[3 * x + 1];
                out[3 * x + 2] = row[3 * x];
            }
        }
    }
    GdipBitmapUnlockBits(raw, &bits);
    return bitmap;
}

bool Encode(int width, int height, PixelFormat format, const PngRowSource& rows, int colours, std::string& png) {
    GdipBitmap bitmap = FilledBitmap(width, height, format, rows, colours);
    return bitmap && win32::SaveToMemory(bitmap.get(), L"image/png", png);
}

void AppendU32BE(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
    AppendU32BE(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type) + std::string(data);
    out += body;
    AppendU32BE(out, static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// The palette PNG GDI+ saved for the grey rows as a greyscale PNG: the same
// header with colour type 0, no palette, and every other chunk as it was.
// False when the file is not an 8-bit palette PNG whose palette maps each
// index to its own grey.
bool PaletteToGrey(std::string_view palettePng, std::string& grey) {
    PngImageData form;
    if (!CollectPngImageData(palettePng, form) || form.bitDepth != 8 || form.colourType != 3 || form.transparency)
        return false;
    bool identity = false;
    grey.assign(palettePng.substr(0, 8));
    ForEachPngChunk(palettePng, [&](std::string_view type, std::string_view data, bool) {
        if (type == "IHDR" && data.size() == 13) {
            std::string header(data);
            header[9] = 0;
            AppendChunk(grey, type, header);
        } else if (type == "PLTE") {
            identity = !data.empty() && data.size() % 3 == 0;
            for (std::size_t i = 0; identity && i < data.size(); ++i)
                identity = static_cast<unsigned char>(data[i]) == i / 3;
        } else if (type != "bKGD" && type != "hIST" && type != "sPLT") {  // those refer to the palette
            AppendChunk(grey, type, data);
        }
    });
    return identity;
}

}  // namespace

bool WritePng(int width, int height, int colours, const PngRowSource& rows, std::string& png) {
    png.clear();
    if (width <= 0 || height <= 0 || (colours != 1 && colours != 3)) return false;
    try {
        win32::GdiplusUse gdiplus;
        if (!gdiplus.Started()) return false;
        if (colours == 1) {
            std::string palettePng;
            if (Encode(width, height, PixelFormat8bppIndexed, rows, 1, palettePng) && PaletteToGrey(palettePng, png))
                return true;
            png.clear();
        }
        return Encode(width, height, PixelFormat24bppRGB, rows, colours, png);
    } catch (const std::bad_alloc&) {
        png.clear();
        return false;
    }
}

bool WriteRgbPng(int width, int height, const PngRowSource& rows, std::string& png) {
    return WritePng(width, height, 3, rows, png);
}

}  // namespace quillet
