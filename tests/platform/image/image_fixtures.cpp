/*
 * Builds small image files in memory for tests and returns them as byte strings. PatternImage
 * draws the picture that MakeJpeg compresses, while the other makers encode images or colours the
 * caller hands in. JPEGs go through libjpeg into a memory buffer, the grey BMP is put together
 * field by field, and TIFFs pass through a temporary file that libtiff opens by name. Two helpers
 * read a finished TIFF back to find one directory or spoil its data, and the last function
 * measures how far a decoded picture strays from its source.
 */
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

// Red rises with x, green with y, and blue falls as both rise. At 24 by 16 the dark block covers x
// below 8 and y below 5, and the light one starts at x 16 and y 10.
QImage PatternImage(int width, int height, QImage::Format format) {
    // Drawn in a 32-bit format because setPixel takes a palette index, not a colour, in indexed
    // formats; the requested format is applied only at the end.
    QImage img(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A one-pixel side takes the middle value 128, since width - 1 would otherwise divide
            // by zero.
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

std::string EncodeWithQt(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) throw std::runtime_error("Qt cannot write this image");
    return bytes.toStdString();
}

// The calls follow libjpeg's required order: error handler, destination, input description,
// defaults, overrides, start, extra markers, scanlines, finish.
std::string MakeJpeg(const JpegOptions& options) {
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    // Set before jpeg_create_compress, which already reports through it. This standard handler
    // ends the process on a fatal error, so libjpeg failures do not come back as exceptions.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // With a null pointer and size 0 libjpeg allocates the buffer itself and enlarges it as
    // needed. Pointer and size are final only after jpeg_finish_compress, and the memory is ours
    // to free.
    jpeg_mem_dest(&c, &memory, &size);
    c.image_width = static_cast<JDIMENSION>(options.width);
    c.image_height = static_cast<JDIMENSION>(options.height);
    c.input_components = options.components;
    c.in_color_space = options.components == 1   ? JCS_GRAYSCALE
                       : options.components == 3 ? JCS_RGB
                       : options.components == 4 ? JCS_CMYK
                                              : JCS_UNKNOWN;
    // Picks the stored colour space from in_color_space and resets the other parameters, so the
    // input fields must be set before it and every override after it.
    jpeg_set_defaults(&c);
    if (options.components == 2) jpeg_set_colorspace(&c, JCS_UNKNOWN);
    jpeg_set_quality(&c, 95, TRUE);
    // Must follow the colour space calls, which fill comp_info anew and would give RGB input
    // halved chroma again.
    for (int k = 0; k < c.num_components; ++k) {  // no chroma subsampling: sharp edges stay close
        c.comp_info[k].h_samp_factor = 1;
        c.comp_info[k].v_samp_factor = 1;
    }
    // The defaults turn the Adobe marker on for CMYK, so a file without it has to switch it off
    // here.
    if (options.components == 4) c.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    // JFIF covers only grey and YCbCr files, so the header is left out for 2 and 4 components
    // whatever the option says.
    c.write_JFIF_header = options.jfif && options.components != 4 && options.components != 2 ? TRUE : FALSE;
    c.density_unit = static_cast<UINT8>(options.densityUnit);
    c.X_density = static_cast<UINT16>(options.xDensity);
    c.Y_density = static_cast<UINT16>(options.yDensity);
    // The scan script is built from the component count and colour space, so both must be settled
    // by now.
    if (options.progressive) jpeg_simple_progression(&c);
    c.restart_interval = static_cast<unsigned int>(options.restartInterval);
    if (options.arithmetic) c.arith_code = TRUE;
    // Writes SOI and the JFIF or Adobe marker. Further markers are allowed only between this call
    // and the first scanline.
    jpeg_start_compress(&c, TRUE);
    if (!options.exif.empty()) {
        // The explicit length 6 keeps the two NUL bytes; without it the string would stop after
        // "Exif".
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
                    // For r, g, b of 200, 100, 50 the maximum is 200, giving C 0, M 127, Y 191 and
                    // K 55. Decoding green gives (255 - 127) * (255 - 55) / 255 = 100 again. Pure
                    // black has a maximum of 0 and takes no colour ink, only K 255.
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
    // Copied by length because JPEG data contains NUL bytes, and before the buffer is released.
    std::string out(reinterpret_cast<char*>(memory), size);
    std::free(memory);
    return out;
}

// Each block spans the full height, so one row is built and written blockSize times; three blocks
// of 16 give a 48 by 16 image. A blockSize that is a multiple of 8 keeps every 8 by 8 DCT block to
// one colour, so neighbours do not bleed into each other. There must be at least one block, as
// libjpeg treats an empty image as a fatal error.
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

// Qt's writer may add a pHYs of its own from the image's dots per metre, so the chunk is dealt
// with after encoding.
std::string MakePng(const QImage& image, const std::string* phys) {
    return ReplacePngChunk(EncodeWithQt(image, "png"), "pHYs", phys);
}

std::string MakeBmp(const QImage& image, std::int32_t ppmX, std::int32_t ppmY) {
    return Bmp24(image.width(), image.height(), ppmX, ppmY, [&image](int x, int y) { return image.pixel(x, y); });
}

// The pixel data starts at 14 + 40 header bytes plus 256 * 4 palette bytes, that is at 1078.
std::string MakeGreyBmp(const QImage& image) {
    const int w = image.width(), h = image.height();
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8.
    const int stride = (w + 3) / 4 * 4;
    std::string b = "BM";
    AppendU32LE(b, static_cast<std::uint32_t>(54 + 1024 + stride * h));
    AppendU32LE(b, 0);
    AppendU32LE(b, 54 + 1024);
    AppendU32LE(b, 40);
    AppendU32LE(b, static_cast<std::uint32_t>(w));
    // A positive height declares bottom-up rows, which the loop at the end must match.
    AppendU32LE(b, static_cast<std::uint32_t>(h));
    AppendU16LE(b, 1);
    AppendU16LE(b, 8);
    AppendU32LE(b, 0);
    AppendU32LE(b, static_cast<std::uint32_t>(stride * h));
    AppendU32LE(b, 0);
    AppendU32LE(b, 0);
    AppendU32LE(b, 256);
    AppendU32LE(b, 0);
    // Entry k is the grey k, so a pixel's grey value serves directly as its index. The initializer
    // list keeps the zero bytes that a C string would drop.
    for (int k = 0; k < 256; ++k) b += std::string{static_cast<char>(k), static_cast<char>(k), static_cast<char>(k), 0};
    for (int y = h - 1; y >= 0; --y) {  // bottom-up rows of palette indices
        std::string row;
        for (int x = 0; x < w; ++x) row.push_back(static_cast<char>(qGray(image.pixel(x, y))));
        row.resize(static_cast<std::size_t>(stride), '\0');
        b += row;
    }
    return b;
}

// Every page gets the same resolution and unit; the remaining options keep their defaults, so the
// pages are uncompressed RGB.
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
        // Eight pixels to a byte, the leftmost in the top bit, rounded up to whole bytes. At width
        // 10 a row takes 2 bytes, and pixel 9 sets 0x40 in the second. A set bit is white, in line
        // with the MINISBLACK tag MakeTiffPages writes.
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

// mkstemp fills in the X characters in place and creates the file, so the name is already taken
// when the descriptor is closed. Callers reopen it by name and unlink it themselves.
std::string TempFileName() {
    std::string path = ToUtf8(TempFolderPath()) + "quillet-tiff-XXXXXX";
    int fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp");
    ::close(fd);
    return path;
}

}  // namespace

std::string MakeTiffPages(const std::vector<TiffPageOptions>& pages, const char* mode) {
    const std::string path = TempFileName();
    TIFF* tif = TIFFOpen(path.c_str(), mode);
    if (!tif) throw std::runtime_error("TIFFOpen");
    for (const TiffPageOptions& page : pages) {
        const auto w = static_cast<std::uint32_t>(page.image.width());
        const auto h = static_cast<std::uint32_t>(page.image.height());
        const bool rgb = page.form == TiffPageOptions::Rgb;
        // The layout tags must all be set before the page's first scanline, since libtiff sizes
        // rows and strips from them.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, page.form == TiffPageOptions::BlackAndWhite ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // One strip holds the whole page. DamageTiffPageData relies on this, as it overwrites only
        // the first strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, page.deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
        if (page.xRes > 0) TIFFSetField(tif, TIFFTAG_XRESOLUTION, page.xRes);
        if (page.yRes > 0) TIFFSetField(tif, TIFFTAG_YRESOLUTION, page.yRes);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(page.unit));
        if (page.orientation) TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(page.orientation));
        if (!page.iccProfile.empty()) {
            // TIFFSetField is variadic, so the count must be passed as exactly the 32-bit type
            // this tag reads.
            TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(page.iccProfile.size()),
                         page.iccProfile.data());
        }
        // The thumbnail mark wins over the page mark, and a lone ordinary page carries no subfile
        // type at all.
        if (page.reducedResolution) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        } else if (pages.size() > 1) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        }
        for (std::uint32_t y = 0; y < h; ++y) {
            std::vector<std::uint8_t> row = TiffRow(page, static_cast<int>(y));
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
        // Ends this page and starts an empty directory, which is why each pass sets all its tags
        // again.
        TIFFWriteDirectory(tif);
    }
    // Closing flushes what libtiff still holds, so it must come before the file is read back.
    TIFFClose(tif);
    std::string bytes;
    ReadWholeFile(FromUtf8(path), bytes);
    ::unlink(path.c_str());
    return bytes;
}

// A temporary copy lets libtiff locate the strip; the bytes are then changed in the caller's
// string. Length and directories stay as they were, so the file still opens and only decoding the
// page fails. Directories count from 0.
void DamageTiffPageData(std::string& tiff, int directory) {
    const std::string path = TempFileName();
    WriteFileReplacing(FromUtf8(path), tiff);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    std::uint64_t* offsets = nullptr;
    std::uint64_t* counts = nullptr;
    bool found = tif && TIFFSetDirectory(tif, static_cast<tdir_t>(directory)) &&
                 TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) && TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
    // The two arrays belong to the TIFF handle, so their first values are copied out before it is
    // closed.
    const std::uint64_t at = found ? offsets[0] : 0, count = found ? counts[0] : 0;
    if (tif) TIFFClose(tif);
    ::unlink(path.c_str());
    // Checked before the first write, so a throw leaves the string unchanged.
    if (!found || at + count > tiff.size()) throw std::runtime_error("no strip to damage");
    // The first byte is 0xA5, whose low four bits are 5 where a zlib header needs 8, so inflating
    // fails at once. The cast keeps the low 8 bits, and the sequence repeats every 256 bytes.
    for (std::uint64_t k = 0; k < count; ++k) tiff[at + k] = static_cast<char>(0xA5 ^ k);
}

std::size_t TiffDirectoryOffset(const std::string& tiff, int directory) {
    const std::string path = TempFileName();
    WriteFileReplacing(FromUtf8(path), tiff);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    bool found = tif && TIFFSetDirectory(tif, static_cast<tdir_t>(directory));
    // The 0 is only a filler for a directory that was not found; the throw below follows once the
    // file is closed and removed.
    const std::uint64_t offset = found ? TIFFCurrentDirOffset(tif) : 0;
    if (tif) TIFFClose(tif);
    ::unlink(path.c_str());
    if (!found) throw std::runtime_error("no such directory");
    return static_cast<std::size_t>(offset);
}


int MaxChannelDifference(const QImage& a, const QImage& b) {
    // Equal sizes are also what keeps the loops below inside both images.
    if (a.isNull() || b.isNull() || a.size() != b.size()) return -1;
    // In RGB32 each scan line is an array of QRgb, which the pointer casts below depend on. Alpha
    // takes no part in the comparison.
    QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        auto p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        auto q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // Pixels 10, 20, 30 and 12, 17, 30 differ by 2, 3 and 0, so they raise the result to
            // at least 3.
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])),
                              std::abs(qGreen(p[col]) - qGreen(q[col])), std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return worst;
}

}  // namespace quillet::test
