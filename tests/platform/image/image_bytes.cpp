/*
 * Builds small image files and metadata blocks in memory, byte by byte, as input for tests. The
 * integer writers at the top carry everything else: chunks are joined into PNG files, tags into
 * ICC profiles, and a profile can then be split for JPEG or compressed for a PNG chunk. Other
 * functions alter an existing JPEG or PNG. Sizes and field values are mostly written as given,
 * without checking that they agree. TempFolder puts such bytes on disk for tests that need a path,
 * and removes them again.
 */
#include "image_bytes.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/files.h"

namespace quillet::test {

void AppendU32BE(std::string& s, std::uint32_t v) {
    // The highest byte goes first: 0x01020304 becomes 01 02 03 04. The cast to char keeps the low
    // 8 bits of each shifted value.
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}
// Takes a 32-bit value but writes its low 16 bits; anything above is dropped silently.
void AppendU16LE(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}
void AppendU32LE(std::string& s, std::uint32_t v) {
    // The low half goes first, so 0x01020304 becomes 04 03 02 01.
    AppendU16LE(s, v & 0xFFFF);
    AppendU16LE(s, v >> 16);
}
// The byte order is a parameter because EXIF data may use either one, and must then keep to it
// throughout.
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

std::string PngChunk(std::string_view type, std::string_view data) {
    std::string c;
    // The length counts the data alone, while the CRC below covers type and data but not the
    // length. An empty chunk therefore takes 4+4+4 = 12 bytes.
    AppendU32BE(c, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type) + std::string(data);
    c += body;
    AppendU32BE(c, crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    return c;
}

namespace {

std::uint32_t ReadU32BE(std::string_view s, std::size_t at) {
    std::uint32_t v = 0;
    // The cast to unsigned char matters where char is signed: a byte such as 0x89 would otherwise
    // be widened with ones and spoil the higher bytes. The caller must make sure that four bytes
    // follow the position.
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
    return v;
}

// A single LZW code stream for GIF: every index is sent as a literal and the
// table is cleared often enough that codes stay 9 bits wide.
std::string GifLzw(const std::vector<std::uint8_t>& indices) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    // Packs 9-bit codes starting from the lowest bit. At most 7 bits wait from earlier codes, so
    // 16 are held at once. The first code, 256, puts out 00 and leaves a single 1 bit waiting.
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
        // A decoder adds a table entry for each code after the first since a clear. 250 codes add
        // 249 entries, numbers 258 to 506, which stays below 512, where codes would grow to 10
        // bits.
        if (sinceClear == 250) {
            put(256);
            sinceClear = 0;
        }
        put(index);
        ++sinceClear;
    }
    // 256 clears the table and 257 ends the data; both follow from the minimum code size of 8 that
    // MakeGif writes.
    put(257);
    // Writes the bits still waiting, filled up with zeros. One index makes three codes or 27 bits,
    // so three whole bytes and this fourth one.
    if (count > 0) out.push_back(static_cast<char>(bits & 0xFF));
    return out;
}

}  // namespace

// Overwrites the frame header of a JPEG in place. The marker is always replaced; a negative
// precision, line or column count leaves that field alone. The segments are walked from byte 2,
// after the start marker.
void PatchJpegFrame(std::string& jpeg, int marker, int precision, int lines, int columns) {
    for (std::size_t i = 2; i + 9 < jpeg.size();) {
        auto m = static_cast<unsigned char>(jpeg[i + 1]);
        // Frame headers use markers C0 to CF except C4, C8 and CC, which lie in the range but have
        // other uses.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            jpeg[i + 1] = static_cast<char>(marker);
            if (precision >= 0) jpeg[i + 4] = static_cast<char>(precision);
            if (lines >= 0) jpeg[i + 5] = static_cast<char>(lines >> 8), jpeg[i + 6] = static_cast<char>(lines);
            if (columns >= 0) jpeg[i + 7] = static_cast<char>(columns >> 8), jpeg[i + 8] = static_cast<char>(columns);
            return;
        }
        // The stored length includes its own two bytes but not the two of the marker. A segment at
        // 2 with length 16 thus puts the next one at 2+2+16 = 20.
        std::size_t length = (static_cast<unsigned char>(jpeg[i + 2]) << 8) | static_cast<unsigned char>(jpeg[i + 3]);
        i += 2 + length;
    }
    throw std::runtime_error("no frame header");
}

std::string MakeExif(bool be, std::uint32_t xNum, std::uint32_t xDen, std::uint32_t yNum,
                     std::uint32_t yDen, int unit) {
    // The literals contain a NUL, so the length is given; without it the big-endian string would
    // stop after "MM".
    std::string t = be ? std::string("MM\0*", 4) : std::string("II*\0", 4);
    AppendU32(t, be, 8);
    const std::uint32_t entries = unit ? 3 : 2;
    // The values follow the directory: 8 bytes of header, a 2-byte count, 12 bytes per entry and a
    // 4-byte link. That makes 38 for two entries and 50 for three. A unit of 0 leaves its entry
    // out.
    const std::uint32_t valuesAt = 8 + 2 + 12 * entries + 4;
    AppendU16(t, be, entries);
    auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t value) {
        AppendU16(t, be, tag);
        AppendU16(t, be, type);
        AppendU32(t, be, 1);
        // A type 3 value has two bytes and sits at the start of the 4-byte field, then padding.
        // Written as one 32-bit number it would land in the wrong half in big-endian data. Type 5
        // is a fraction of 8 bytes, too large for the field, so the entry holds its offset.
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
    // The order must match the offsets above: the x fraction at valuesAt, the y fraction 8 bytes
    // later.
    AppendU32(t, be, xNum);
    AppendU32(t, be, xDen);
    AppendU32(t, be, yNum);
    AppendU32(t, be, yDen);
    return t;
}

// Makes a directory with a single entry whose value fits inside it, so no value area follows and
// the result is 8+2+12+4 = 26 bytes. The orientation is not checked, which allows values outside
// the usual range.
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
    // Signed fixed point with 16 fraction bits: 1.0 becomes 0x00010000 and 0.9642 rounds to 63190,
    // or 0x0000F6D6. Negative values pass through int32_t to give two's complement: -0.001053
    // becomes -69, or 0xFFFFFFBB.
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
    // One record of 12 bytes. The text starts at 28, after 16 bytes of tag header and that record,
    // and its length counts bytes, two per character. Each char gets a zero high byte, so the text
    // must be ASCII.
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
        // Function type 0 has the exponent as its single parameter.
        t += std::string("\0\0\0\0", 4);
        AppendS15Fixed16(t, 2.2);
        return t;
    }
    t += std::string("\0\3\0\0", 4);
    // Function type 3 takes g, a, b, c and d: from d upwards the result is (a*x + b)^g, below it
    // c*x. The order of the list is the order in the tag.
    for (double v : {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}) AppendS15Fixed16(t, v);
    return t;
}

// A version 4 display profile with the given tags (data padded to 4 bytes).
std::string IccProfile(std::string_view colourSpace, const std::vector<std::pair<std::string, std::string>>& tags) {
    // The first four bytes, the profile size, stay zero until the end, when the length is known.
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
    // Offsets count from the start of the profile, so the data begins after the header, the tag
    // count and 12 bytes per tag. With four tags that is 128+4+48 = 180.
    const std::size_t dataStart = 128 + 4 + 12 * tags.size();
    for (const auto& [signature, body] : tags) {
        table += signature;
        AppendU32BE(table, static_cast<std::uint32_t>(dataStart + data.size()));
        // The table holds the true length, while the data is padded afterwards. A body of 30 bytes
        // is listed as 30 and moves the next one on by 32. Signatures must have exactly four
        // characters, or the table goes out of step.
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
    // The three colour columns add up to the white point: the X values 0.515121, 0.291977 and
    // 0.157104 give 0.964202. Changing one column alone would tint white. The curve is stored once
    // per channel.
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
    // A grey profile has one curve and no colour columns.
    return IccProfile("GRAY", {{"desc", TextTag("Grey 2.2")},
                               {"cprt", TextTag("No copyright, use freely")},
                               {"wtpt", XyzTag(0.9642, 1.0, 0.8249)},
                               {"kTRC", CurveTag(false)}});
}

std::vector<std::string> IccApp2Payloads(std::string_view profile, std::size_t pieceSize) {
    // Rounds up: 600 bytes in pieces of 256 make (600+255)/256 = 3. The piece size must not be
    // zero, and the number and count below have one byte each, so more than 255 pieces cannot be
    // expressed.
    const std::size_t count = (profile.size() + pieceSize - 1) / pieceSize;
    std::vector<std::string> payloads;
    for (std::size_t k = 0; k < count; ++k) {
        std::string p("ICC_PROFILE\0", 12);
        // Pieces are numbered from 1. The last may be shorter, as substr stops at the end of the
        // profile.
        p.push_back(static_cast<char>(k + 1));
        p.push_back(static_cast<char>(count));
        p += profile.substr(k * pieceSize, pieceSize);
        payloads.push_back(p);
    }
    return payloads;
}

std::string IccpChunkData(std::string_view profile) {
    // compressBound gives the largest size the result can have. compress then sets size to the
    // real length, and the string is cut to it.
    uLongf size = compressBound(profile.size());
    std::string zlib(size, '\0');
    compress(reinterpret_cast<Bytef*>(zlib.data()), &size, reinterpret_cast<const Bytef*>(profile.data()),
             profile.size());
    zlib.resize(size);
    // The name ends with the first NUL; the second is the compression method, 0 for zlib.
    return std::string("ICC Profile\0\0", 13) + zlib;
}

// Copies the PNG without its chunks of the given type and, if data is given, adds one new chunk. A
// null pointer therefore just removes them.
std::string ReplacePngChunk(std::string_view png, std::string_view type, const std::string* data) {
    std::string out(png.substr(0, 8));
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = ReadU32BE(png, at);
        std::string_view chunkType = png.substr(at + 4, 4);
        if (chunkType != type) out.append(png.substr(at, length + 12));
        // The new chunk goes straight after IHDR and so before the image data, where colour
        // profile and resolution chunks have to be. This also works if no such chunk was there
        // before.
        if (chunkType == "IHDR" && data) out += PngChunk(type, *data);
        // Length, type and CRC take 12 bytes besides the data.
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

std::string PngHeader(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, int interlace) {
    std::string header;
    AppendU32BE(header, width);
    AppendU32BE(header, height);
    header.push_back(static_cast<char>(bitDepth));
    header.push_back(static_cast<char>(colourType));
    // Compression and filter method, for which PNG defines just 0. The header comes to 13 bytes.
    header.push_back(0);
    header.push_back(0);
    header.push_back(static_cast<char>(interlace));
    return header;
}

std::string AssemblePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
                        std::string_view zlibData, int interlace) {
    // The image data must already be a zlib stream. It is not compared with the width, height or
    // depth, so a test can make them disagree.
    return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", PngHeader(width, height, bitDepth, colourType, interlace)) +
           PngChunk("IDAT", zlibData) + PngChunk("IEND", {});
}

std::string MakeGif(int width, int height, const std::vector<std::uint32_t>& palette,
                    const std::vector<std::vector<std::uint8_t>>& frames, int transparentIndex) {
    std::string g = "GIF89a";
    AppendU16LE(g, static_cast<std::uint32_t>(width));
    AppendU16LE(g, static_cast<std::uint32_t>(height));
    g += std::string("\xF7\x00\x00", 3);  // 256-entry global table
    for (int k = 0; k < 256; ++k) {
        // Palette entries are 0xRRGGBB. Missing ones become black, since the table always has 256
        // entries, and any beyond that are ignored.
        std::uint32_t c = k < static_cast<int>(palette.size()) ? palette[k] : 0;
        g.push_back(static_cast<char>(c >> 16));
        g.push_back(static_cast<char>(c >> 8));
        g.push_back(static_cast<char>(c));
    }
    for (const auto& frame : frames) {
        // A negative transparentIndex means no transparency. The extension is still needed with
        // several frames, for their delay.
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
        // GifLzw depends on this 8: it fixes the clear and end codes at 256 and 257 and the first
        // code width at 9 bits.
        g.push_back('\x08');  // minimum code size
        std::string lzw = GifLzw(frame);
        // The data is cut into blocks of at most 255 bytes, each after its length byte: 600 bytes
        // become 255, 255 and 90. The zero-length block after the loop marks the end.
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

std::string Bmp24(int width, int height, std::int32_t ppmX, std::int32_t ppmY,
                  const std::function<std::uint32_t(int x, int y)>& rgbAt) {
    // Rows are padded to a multiple of 4 bytes: a width of 3 needs 9 bytes and takes 12.
    const int stride = (3 * width + 3) / 4 * 4;
    std::string b = "BM";
    // The pixels start at 54, after a 14-byte file header and a 40-byte info header.
    AppendU32LE(b, static_cast<std::uint32_t>(54 + stride * height));
    AppendU32LE(b, 0);
    AppendU32LE(b, 54);
    AppendU32LE(b, 40);
    AppendU32LE(b, static_cast<std::uint32_t>(width));
    // A positive height means that the bottom row is stored first, which the loop below has to
    // match.
    AppendU32LE(b, static_cast<std::uint32_t>(height));
    AppendU16LE(b, 1);
    AppendU16LE(b, 24);
    AppendU32LE(b, 0);
    AppendU32LE(b, static_cast<std::uint32_t>(stride * height));
    AppendU32LE(b, static_cast<std::uint32_t>(ppmX));
    AppendU32LE(b, static_cast<std::uint32_t>(ppmY));
    AppendU32LE(b, 0);
    AppendU32LE(b, 0);
    for (int y = height - 1; y >= 0; --y) {  // bottom-up rows of B, G, R
        std::string row;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = rgbAt(x, y);
            // Takes the lowest byte first, so a colour 0xRRGGBB comes out as B, G, R.
            row += {static_cast<char>(p), static_cast<char>(p >> 8), static_cast<char>(p >> 16)};
        }
        row.resize(static_cast<std::size_t>(stride), '\0');
        b += row;
    }
    return b;
}

TempFolder::TempFolder() : path_(MakePrivateFolder(TempFolderPath(), u"quillet-image-test-")) {
    // When the constructor throws, the destructor does not run, so it has a real folder to remove
    // whenever it does.
    if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::u16string TempFolder::Write(std::u16string_view name, std::string_view bytes) const {
    std::u16string path = File(name);
    // WriteNewFile refuses a name that exists, so writing the same name twice in one folder
    // throws.
    if (!WriteNewFile(path, bytes)) throw std::runtime_error("cannot write a fixture");
    return path;
}

}  // namespace quillet::test
