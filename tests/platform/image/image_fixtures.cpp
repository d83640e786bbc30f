#include "image_fixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/files.h"
#include "platform/utf.h"

namespace quillet::test {
namespace {

void AppendU32BE(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}
void AppendU16LE(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}
void AppendU32LE(std::string& s, std::uint32_t v) {
    AppendU16LE(s, v & 0xFFFF);
    AppendU16LE(s, v >> 16);
}
void AppendU16(std::string& s, bool be, std::uint32_t v) {
    if (be) {
        s.push_back(static_cast<char>(v >> 8));
        s.push_back(static_cast<char>(v));
    } else {
        AppendU16LE(s, v);
    }
}
void AppendU32(std::string& s, bool be, std::uint32_t v) {
    if (be) {
        AppendU32BE(s, v);
    } else {
        AppendU32LE(s, v);
    }
}

}  // namespace

std::string PngChunk(std::string_view type, std::string_view data) {
    std::string c;
    AppendU32BE(c, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type) + std::string(data);
    c += body;
    AppendU32BE(c, crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    return c;
}

namespace {

std::uint32_t ReadU32BE(std::string_view s, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
    return v;
}

// A single LZW code stream for GIF: every index is sent as a literal and the
// table is cleared often enough that codes stay 9 bits wide.
std::string GifLzw(const std::vector<std::uint8_t>& indices) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](std::uint32_t code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            out.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    put(256);
    int sinceClear = 0;
    for (std::uint8_t index : indices) {
        if (sinceClear == 250) {
            put(256);
            sinceClear = 0;
        }
        put(index);
        ++sinceClear;
    }
    put(257);
    if (count > 0) out.push_back(static_cast<char>(bits & 0xFF));
    return out;
}

}  // namespace

QImage PatternImage(int width, int height, QImage::Format format) {
    QImage img(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int r = width > 1 ? 255 * x / (width - 1) : 128;
            int g = height > 1 ? 255 * y / (height - 1) : 128;
            int b = 255 - (r + g) / 2;
            if (x < width / 3 && y < height / 3) r = g = b = 24;                        // dark block
            if (x >= 2 * width / 3 && y >= 2 * height / 3) r = 250, g = 240, b = 200;   // light block
            img.setPixel(x, y, qRgb(r, g, b));
        }
    }
    return img.convertToFormat(format);
}

std::string EncodeWithQt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) throw std::runtime_error("Qt cannot write this image");
    return bytes.toStdString();
}

std::string MakeJpeg(const JpegOptions& options) {
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &memory, &size);
    c.image_width = static_cast<JDIMENSION>(options.width);
    c.image_height = static_cast<JDIMENSION>(options.height);
    c.input_components = options.components;
    c.in_color_space = options.components == 1   ? JCS_GRAYSCALE
                       : options.components == 3 ? JCS_RGB
                       : options.components == 4 ? JCS_CMYK
                                              : JCS_UNKNOWN;
    jpeg_set_defaults(&c);
    if (options.components == 2) jpeg_set_colorspace(&c, JCS_UNKNOWN);
    jpeg_set_quality(&c, 95, TRUE);
    for (int k = 0; k < c.num_components; ++k) {  // no chroma subsampling: sharp edges stay close
        c.comp_info[k].h_samp_factor = 1;
        c.comp_info[k].v_samp_factor = 1;
    }
    if (options.components == 4) c.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    c.write_JFIF_header = options.jfif && options.components != 4 && options.components != 2 ? TRUE : FALSE;
    c.density_unit = static_cast<UINT8>(options.densityUnit);
    c.X_density = static_cast<UINT16>(options.xDensity);
    c.Y_density = static_cast<UINT16>(options.yDensity);
    if (options.progressive) jpeg_simple_progression(&c);
    c.restart_interval = static_cast<unsigned int>(options.restartInterval);
    if (options.arithmetic) c.arith_code = TRUE;
    jpeg_start_compress(&c, TRUE);
    if (!options.exif.empty()) {
        std::string app1 = std::string("Exif\0\0", 6) + options.exif;
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()),
                          static_cast<unsigned>(app1.size()));
    }
    for (const std::string& app2 : options.app2) {
        jpeg_write_marker(&c, JPEG_APP0 + 2, reinterpret_cast<const JOCTET*>(app2.data()),
                          static_cast<unsigned>(app2.size()));
    }
    QImage pattern = PatternImage(options.width, options.height);
    std::vector<unsigned char> row(static_cast<std::size_t>(options.width * options.components));
    for (int y = 0; y < options.height; ++y) {
        for (int x = 0; x < options.width; ++x) {
            QRgb p = pattern.pixel(x, y);
            unsigned char* o = &row[static_cast<std::size_t>(x * options.components)];
            int r = qRed(p), g = qGreen(p), b = qBlue(p);
            switch (options.components) {
                case 1: o[0] = static_cast<unsigned char>(qGray(p)); break;
                case 2: o[0] = static_cast<unsigned char>(r), o[1] = static_cast<unsigned char>(g); break;
                case 3: o[0] = static_cast<unsigned char>(r), o[1] = static_cast<unsigned char>(g), o[2] = static_cast<unsigned char>(b); break;
                case 4: {
                    // CMYK with black taken out, in the multiplicative model decoders
                    // use (R = (255 - C)(255 - K) / 255), stored inverted when
                    // Adobe-marked.
                    int mx = std::max({r, g, b});
                    int values[4] = {mx ? (mx - r) * 255 / mx : 0, mx ? (mx - g) * 255 / mx : 0,
                                     mx ? (mx - b) * 255 / mx : 0, 255 - mx};
                    for (int j = 0; j < 4; ++j) {
                        o[j] = static_cast<unsigned char>(options.adobeMarker ? 255 - values[j] : values[j]);
                    }
                    break;
                }
            }
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&c, &line, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<char*>(memory), size);
    std::free(memory);
    return out;
}

std::string MakeCmykJpeg(const std::vector<std::array<int, 4>>& blocks, int blockSize) {
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &memory, &size);
    c.image_width = static_cast<JDIMENSION>(blockSize * blocks.size());
    c.image_height = static_cast<JDIMENSION>(blockSize);
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);  // writes the Adobe marker for CMYK
    std::vector<unsigned char> row;
    for (const auto& b : blocks) {
        for (int x = 0; x < blockSize; ++x) {
            for (int v : b) row.push_back(static_cast<unsigned char>(255 - v));  // stored inverted
        }
    }
    for (int y = 0; y < blockSize; ++y) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&c, &line, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<char*>(memory), size);
    std::free(memory);
    return out;
}

void PatchJpegFrame(std::string& jpeg, int marker, int precision, int lines, int columns) {
    for (std::size_t i = 2; i + 9 < jpeg.size();) {
        auto m = static_cast<unsigned char>(jpeg[i + 1]);
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            jpeg[i + 1] = static_cast<char>(marker);
            if (precision >= 0) jpeg[i + 4] = static_cast<char>(precision);
            if (lines >= 0) jpeg[i + 5] = static_cast<char>(lines >> 8), jpeg[i + 6] = static_cast<char>(lines);
            if (columns >= 0) jpeg[i + 7] = static_cast<char>(columns >> 8), jpeg[i + 8] = static_cast<char>(columns);
            return;
        }
        std::size_t length = (static_cast<unsigned char>(jpeg[i + 2]) << 8) | static_cast<unsigned char>(jpeg[i + 3]);
        i += 2 + length;
    }
    throw std::runtime_error("no frame header");
}

std::string MakeExif(bool be, std::uint32_t xNum, std::uint32_t xDen, std::uint32_t yNum,
                     std::uint32_t yDen, int unit) {
    std::string t = be ? std::string("MM\0*", 4) : std::string("II*\0", 4);
    AppendU32(t, be, 8);
    const std::uint32_t entries = unit ? 3 : 2;
    const std::uint32_t valuesAt = 8 + 2 + 12 * entries + 4;
    AppendU16(t, be, entries);
    auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t value) {
        AppendU16(t, be, tag);
        AppendU16(t, be, type);
        AppendU32(t, be, 1);
        if (type == 3) {
            AppendU16(t, be, value);
            AppendU16(t, be, 0);
        } else {
            AppendU32(t, be, value);
        }
    };
    entry(0x011A, 5, valuesAt);
    entry(0x011B, 5, valuesAt + 8);
    if (unit) entry(0x0128, 3, static_cast<std::uint32_t>(unit));
    AppendU32(t, be, 0);  // no next directory
    AppendU32(t, be, xNum);
    AppendU32(t, be, xDen);
    AppendU32(t, be, yNum);
    AppendU32(t, be, yDen);
    return t;
}

std::string MakeExifOrientation(bool be, int orientation) {
    std::string t = be ? std::string("MM\0*", 4) : std::string("II*\0", 4);
    AppendU32(t, be, 8);
    AppendU16(t, be, 1);
    AppendU16(t, be, 0x0112);
    AppendU16(t, be, 3);
    AppendU32(t, be, 1);
    AppendU16(t, be, static_cast<std::uint32_t>(orientation));
    AppendU16(t, be, 0);
    AppendU32(t, be, 0);  // no next directory
    return t;
}

namespace {

void AppendS15Fixed16(std::string& s, double v) {
    AppendU32BE(s, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536))));
}

std::string XyzTag(double x, double y, double z) {
    std::string t = "XYZ " + std::string(4, '\0');
    AppendS15Fixed16(t, x);
    AppendS15Fixed16(t, y);
    AppendS15Fixed16(t, z);
    return t;
}

// A one-record multi-localised text in English.
std::string TextTag(std::string_view text) {
    std::string t = "mluc" + std::string(4, '\0');
    AppendU32BE(t, 1);
    AppendU32BE(t, 12);
    t += "enUS";
    AppendU32BE(t, static_cast<std::uint32_t>(2 * text.size()));
    AppendU32BE(t, 28);
    for (char ch : text) t += std::string{'\0', ch};
    return t;
}

// The parametric curve of sRGB, or a plain gamma.
std::string CurveTag(bool srgb) {
    std::string t = "para" + std::string(4, '\0');
    if (!srgb) {
        t += std::string("\0\0\0\0", 4);
        AppendS15Fixed16(t, 2.2);
        return t;
    }
    t += std::string("\0\3\0\0", 4);
    for (double v : {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}) AppendS15Fixed16(t, v);
    return t;
}

// A version 4 display profile with the given tags (data padded to 4 bytes).
std::string IccProfile(std::string_view colourSpace, const std::vector<std::pair<std::string, std::string>>& tags) {
    std::string header(128, '\0');
    header.replace(8, 4, std::string("\x04\x30\0\0", 4));
    header.replace(12, 4, "mntr");
    header.replace(16, 4, colourSpace);
    header.replace(20, 4, "XYZ ");
    header.replace(24, 12, std::string("\x07\xE8\0\1\0\1\0\0\0\0\0\0", 12));
    header.replace(36, 4, "acsp");
    std::string d50;
    AppendS15Fixed16(d50, 0.9642);
    AppendS15Fixed16(d50, 1.0);
    AppendS15Fixed16(d50, 0.8249);
    header.replace(68, 12, d50);
    std::string table, data;
    AppendU32BE(table, static_cast<std::uint32_t>(tags.size()));
    const std::size_t dataStart = 128 + 4 + 12 * tags.size();
    for (const auto& [signature, body] : tags) {
        table += signature;
        AppendU32BE(table, static_cast<std::uint32_t>(dataStart + data.size()));
        AppendU32BE(table, static_cast<std::uint32_t>(body.size()));
        data += body;
        data.resize((data.size() + 3) / 4 * 4, '\0');
    }
    std::string profile = header + table + data;
    std::string size;
    AppendU32BE(size, static_cast<std::uint32_t>(profile.size()));
    profile.replace(0, 4, size);
    return profile;
}

}  // namespace

std::string DisplayP3Profile() {
    const std::string curve = CurveTag(true);
    return IccProfile("RGB ", {{"desc", TextTag("Display P3")},
                               {"cprt", TextTag("No copyright, use freely")},
                               {"wtpt", XyzTag(0.9642, 1.0, 0.8249)},
                               {"rXYZ", XyzTag(0.515121, 0.241196, -0.001053)},
                               {"gXYZ", XyzTag(0.291977, 0.692245, 0.041885)},
                               {"bXYZ", XyzTag(0.157104, 0.066574, 0.784073)},
                               {"rTRC", curve},
                               {"gTRC", curve},
                               {"bTRC", curve}});
}

std::string GreyProfile() {
    return IccProfile("GRAY", {{"desc", TextTag("Grey 2.2")},
                               {"cprt", TextTag("No copyright, use freely")},
                               {"wtpt", XyzTag(0.9642, 1.0, 0.8249)},
                               {"kTRC", CurveTag(false)}});
}

std::vector<std::string> IccApp2Payloads(std::string_view profile, std::size_t pieceSize) {
    const std::size_t count = (profile.size() + pieceSize - 1) / pieceSize;
    std::vector<std::string> payloads;
    for (std::size_t k = 0; k < count; ++k) {
        std::string p("ICC_PROFILE\0", 12);
        p.push_back(static_cast<char>(k + 1));
        p.push_back(static_cast<char>(count));
        p += profile.substr(k * pieceSize, pieceSize);
        payloads.push_back(p);
    }
    return payloads;
}

std::string IccpChunkData(std::string_view profile) {
    uLongf size = compressBound(profile.size());
    std::string zlib(size, '\0');
    compress(reinterpret_cast<Bytef*>(zlib.data()), &size, reinterpret_cast<const Bytef*>(profile.data()),
             profile.size());
    zlib.resize(size);
    return std::string("ICC Profile\0\0", 13) + zlib;
}

std::string ReplacePngChunk(std::string_view png, std::string_view type, const std::string* data) {
    std::string out(png.substr(0, 8));
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = ReadU32BE(png, at);
        std::string_view chunkType = png.substr(at + 4, 4);
        if (chunkType != type) out.append(png.substr(at, length + 12));
        if (chunkType == "IHDR" && data) out += PngChunk(type, *data);
        at += length + 12;
    }
    return out;
}

std::string PhysChunkData(std::uint32_t x, std::uint32_t y, int unit) {
    std::string d;
    AppendU32BE(d, x);
    AppendU32BE(d, y);
    d.push_back(static_cast<char>(unit));
    return d;
}

std::string MakePng(const QImage& image, const std::string* phys) {
    return ReplacePngChunk(EncodeWithQt(image, "png"), "pHYs", phys);
}

std::string PngHeader(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, int interlace) {
    std::string header;
    AppendU32BE(header, width);
    AppendU32BE(header, height);
    header.push_back(static_cast<char>(bitDepth));
    header.push_back(static_cast<char>(colourType));
    header.push_back(0);
    header.push_back(0);
    header.push_back(static_cast<char>(interlace));
    return header;
}

std::string AssemblePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
                        std::string_view zlibData, int interlace) {
    return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", PngHeader(width, height, bitDepth, colourType, interlace)) +
           PngChunk("IDAT", zlibData) + PngChunk("IEND", {});
}

std::string MakeBmp(const QImage& image, std::int32_t ppmX, std::int32_t ppmY) {
    const int w = image.width(), h = image.height();
    const int stride = (3 * w + 3) / 4 * 4;
    std::string b = "BM";
    AppendU32LE(b, static_cast<std::uint32_t>(54 + stride * h));
    AppendU32LE(b, 0);
    AppendU32LE(b, 54);
    AppendU32LE(b, 40);
    AppendU32LE(b, static_cast<std::uint32_t>(w));
    AppendU32LE(b, static_cast<std::uint32_t>(h));
    AppendU16LE(b, 1);
    AppendU16LE(b, 24);
    AppendU32LE(b, 0);
    AppendU32LE(b, static_cast<std::uint32_t>(stride * h));
    AppendU32LE(b, static_cast<std::uint32_t>(ppmX));
    AppendU32LE(b, static_cast<std::uint32_t>(ppmY));
    AppendU32LE(b, 0);
    AppendU32LE(b, 0);
    for (int y = h - 1; y >= 0; --y) {  // bottom-up rows of B, G, R
        std::string row;
        for (int x = 0; x < w; ++x) {
            QRgb p = image.pixel(x, y);
            row.push_back(static_cast<char>(qBlue(p)));
            row.push_back(static_cast<char>(qGreen(p)));
            row.push_back(static_cast<char>(qRed(p)));
        }
        row.resize(static_cast<std::size_t>(stride), '\0');
        b += row;
    }
    return b;
}

std::string MakeGreyBmp(const QImage& image) {
    const int w = image.width(), h = image.height();
    const int stride = (w + 3) / 4 * 4;
    std::string b = "BM";
    AppendU32LE(b, static_cast<std::uint32_t>(54 + 1024 + stride * h));
    AppendU32LE(b, 0);
    AppendU32LE(b, 54 + 1024);
    AppendU32LE(b, 40);
    AppendU32LE(b, static_cast<std::uint32_t>(w));
    AppendU32LE(b, static_cast<std::uint32_t>(h));
    AppendU16LE(b, 1);
    AppendU16LE(b, 8);
    AppendU32LE(b, 0);
    AppendU32LE(b, static_cast<std::uint32_t>(stride * h));
    AppendU32LE(b, 0);
    AppendU32LE(b, 0);
    AppendU32LE(b, 256);
    AppendU32LE(b, 0);
    for (int k = 0; k < 256; ++k) b += std::string{static_cast<char>(k), static_cast<char>(k), static_cast<char>(k), 0};
    for (int y = h - 1; y >= 0; --y) {  // bottom-up rows of palette indices
        std::string row;
        for (int x = 0; x < w; ++x) row.push_back(static_cast<char>(qGray(image.pixel(x, y))));
        row.resize(static_cast<std::size_t>(stride), '\0');
        b += row;
    }
    return b;
}

std::string MakeGif(int width, int height, const std::vector<QRgb>& palette,
                    const std::vector<std::vector<std::uint8_t>>& frames, int transparentIndex) {
    std::string g = "GIF89a";
    AppendU16LE(g, static_cast<std::uint32_t>(width));
    AppendU16LE(g, static_cast<std::uint32_t>(height));
    g += std::string("\xF7\x00\x00", 3);  // 256-entry global table
    for (int k = 0; k < 256; ++k) {
        QRgb c = k < static_cast<int>(palette.size()) ? palette[k] : qRgb(0, 0, 0);
        g.push_back(static_cast<char>(qRed(c)));
        g.push_back(static_cast<char>(qGreen(c)));
        g.push_back(static_cast<char>(qBlue(c)));
    }
    for (const auto& frame : frames) {
        if (transparentIndex >= 0 || frames.size() > 1) {  // graphic control extension
            g += std::string("\x21\xF9\x04", 3);
            g.push_back(transparentIndex >= 0 ? 0x01 : 0x00);
            g += std::string("\x0A\x00", 2);  // 0.1 s delay
            g.push_back(static_cast<char>(transparentIndex >= 0 ? transparentIndex : 0));
            g.push_back('\0');
        }
        g.push_back('\x2C');
        AppendU16LE(g, 0);
        AppendU16LE(g, 0);
        AppendU16LE(g, static_cast<std::uint32_t>(width));
        AppendU16LE(g, static_cast<std::uint32_t>(height));
        g.push_back('\0');
        g.push_back('\x08');  // minimum code size
        std::string lzw = GifLzw(frame);
        for (std::size_t at = 0; at < lzw.size(); at += 255) {
            std::size_t n = std::min<std::size_t>(255, lzw.size() - at);
            g.push_back(static_cast<char>(n));
            g.append(lzw, at, n);
        }
        g.push_back('\0');
    }
    g.push_back('\x3B');
    return g;
}

std::string MakeTiff(const std::vector<QImage>& pages, float xRes, float yRes, int unit) {
    std::vector<TiffPageOptions> options;
    for (const QImage& page : pages) {
        TiffPageOptions o;
        o.image = page;
        o.xRes = xRes;
        o.yRes = yRes;
        o.unit = unit;
        options.push_back(o);
    }
    return MakeTiffPages(options);
}

namespace {

// The samples of one row in the page's form.
std::vector<std::uint8_t> TiffRow(const TiffPageOptions& page, int y) {
    const QImage& image = page.image;
    std::vector<std::uint8_t> row;
    if (page.form == TiffPageOptions::BlackAndWhite) {
        row.assign(static_cast<std::size_t>((image.width() + 7) / 8), 0);
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 128) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        return row;
    }
    for (int x = 0; x < image.width(); ++x) {
        QRgb p = image.pixel(x, y);
        if (page.form == TiffPageOptions::Grey) {
            row.push_back(static_cast<std::uint8_t>(qGray(p)));
        } else {
            row.push_back(static_cast<std::uint8_t>(qRed(p)));
            row.push_back(static_cast<std::uint8_t>(qGreen(p)));
            row.push_back(static_cast<std::uint8_t>(qBlue(p)));
        }
    }
    return row;
}

std::string TempFileName() {
    std::string path = ToUtf8(TempFolderPath()) + "quillet-tiff-XXXXXX";
    int fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp");
    ::close(fd);
    return path;
}

}  // namespace

std::string MakeTiffPages(const std::vector<TiffPageOptions>& pages) {
    const std::string path = TempFileName();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) throw std::runtime_error("TIFFOpen");
    for (const TiffPageOptions& page : pages) {
        const auto w = static_cast<std::uint32_t>(page.image.width());
        const auto h = static_cast<std::uint32_t>(page.image.height());
        const bool rgb = page.form == TiffPageOptions::Rgb;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, page.form == TiffPageOptions::BlackAndWhite ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, page.deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
        if (page.xRes > 0) TIFFSetField(tif, TIFFTAG_XRESOLUTION, page.xRes);
        if (page.yRes > 0) TIFFSetField(tif, TIFFTAG_YRESOLUTION, page.yRes);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(page.unit));
        if (page.orientation) TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(page.orientation));
        if (!page.iccProfile.empty()) {
            TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(page.iccProfile.size()),
                         page.iccProfile.data());
        }
        if (page.reducedResolution) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        } else if (pages.size() > 1) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        }
        for (std::uint32_t y = 0; y < h; ++y) {
            std::vector<std::uint8_t> row = TiffRow(page, static_cast<int>(y));
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    std::string bytes;
    ReadWholeFile(FromUtf8(path), bytes);
    ::unlink(path.c_str());
    return bytes;
}

void DamageTiffPageData(std::string& tiff, int directory) {
    const std::string path = TempFileName();
    WriteFileReplacing(FromUtf8(path), tiff);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    std::uint64_t* offsets = nullptr;
    std::uint64_t* counts = nullptr;
    bool found = tif && TIFFSetDirectory(tif, static_cast<tdir_t>(directory)) &&
                 TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) && TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
    const std::uint64_t at = found ? offsets[0] : 0, count = found ? counts[0] : 0;
    if (tif) TIFFClose(tif);
    ::unlink(path.c_str());
    if (!found || at + count > tiff.size()) throw std::runtime_error("no strip to damage");
    for (std::uint64_t k = 0; k < count; ++k) tiff[at + k] = static_cast<char>(0xA5 ^ k);
}

std::size_t TiffDirectoryOffset(const std::string& tiff, int directory) {
    const std::string path = TempFileName();
    WriteFileReplacing(FromUtf8(path), tiff);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    bool found = tif && TIFFSetDirectory(tif, static_cast<tdir_t>(directory));
    const std::uint64_t offset = found ? TIFFCurrentDirOffset(tif) : 0;
    if (tif) TIFFClose(tif);
    ::unlink(path.c_str());
    if (!found) throw std::runtime_error("no such directory");
    return static_cast<std::size_t>(offset);
}

TempFolder::TempFolder() : path_(MakePrivateFolder(TempFolderPath(), u"quillet-image-test-")) {
    if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::u16string TempFolder::Write(std::u16string_view name, std::string_view bytes) const {
    std::u16string path = File(name);
    if (!WriteNewFile(path, bytes)) throw std::runtime_error("cannot write a fixture");
    return path;
}

int MaxChannelDifference(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return -1;
    QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        auto p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        auto q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])),
                              std::abs(qGreen(p[col]) - qGreen(q[col])), std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return worst;
}

}  // namespace quillet::test
