/*
 * Builds complete input files as byte strings in memory, with no file access and no state kept
 * between calls. The tiny images are constant bytes, while the PDF and the large PNG are assembled
 * so that their offsets, lengths and checksums fit the contents. The functions are inline, so
 * several test sources can include them; LargePng also needs zlib at link time.
 */
#pragma once
// Small input files made in the test: a PDF, a PNG and a BMP.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quillet::test {

// A valid PDF with `pages` empty pages and a correct cross-reference table.
inline std::string MinimalPdf(int pages) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    // Notes the offset before appending, then numbers the object by the count so far. The order of
    // calls therefore fixes the numbers: catalog 1, page tree 2, pages from 3, as the references
    // assume.
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Two pages give "3 0 R 4 0 R ".
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
    std::size_t xref = out.size();
    // The extra entry is the free object 0: two pages make four objects, so the table covers five
    // entries.
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        // Each entry must be exactly 20 bytes, which is why a space precedes the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// A 2 x 2 truecolour PNG.
inline std::string TinyPng() {
    static const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02"
        "\x00\x00\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41"
        "\x54\x78\x9c\x63\xf8\xcf\x00\x04\xff\x19\x20\x14\x00\x1b\xf2\x03\xfd\xd6\x96\xf2"
        "\x2b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The explicit length keeps the zero bytes inside the data and drops the literal's terminator.
    return std::string(bytes, sizeof bytes - 1);
}

// A 2 x 2 BMP of 24 bits per pixel at 72 dpi.
inline std::string TinyBmp() {
    static const char bytes[] =
        "\x42\x4d\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00"
        "\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x10\x00\x00\x00\x13\x0b"
        "\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\x00\x00"
        "\x00\x00\x00\x00\xff\xff\x00\x00\x00\x00";
    return std::string(bytes, sizeof bytes - 1);
}

// A `width` x `height` truecolour PNG of one colour: a few kilobytes on disk,
// but as much work to decode and encode again as any photo of its size.
inline std::string LargePng(int width, int height) {
    // The length counts the data alone, but the checksum covers the type and the data. Both are
    // written high byte first, so 13 becomes 00 00 00 0D.
    auto chunk = [](std::string& out, const char* type, const std::string& data) {
        const auto length = static_cast<std::uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
        std::string typed = std::string(type, 4) + data;
        out += typed;
        const auto crc = static_cast<std::uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((crc >> shift) & 0xFF));
    };
    auto big = [](std::uint32_t value) {
        std::string bytes;
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        return bytes;
    };
    std::string raw;
    // Each row starts with filter byte 0, meaning unfiltered, and takes 1 + 3 * width bytes.
    const std::string row = std::string(1, '\0') + [&] {
        std::string pixels;
        for (int x = 0; x < width; ++x) pixels += "\x30\x90\xC0";
        return pixels;
    }();
    for (int y = 0; y < height; ++y) raw += row;
    // compressBound gives the worst case; compress2 then stores the real size in packedSize, and
    // the string is cut to it.
    uLongf packedSize = ::compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    ::compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    std::string png = "\x89PNG\r\n\x1a\n";
    // With the explicit length of 5 the zero bytes survive, giving the 13 bytes an IHDR needs: 4 +
    // 4 + 5.
    chunk(png, "IHDR", big(static_cast<std::uint32_t>(width)) + big(static_cast<std::uint32_t>(height)) +
                           std::string("\x08\x02\x00\x00\x00", 5));
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace quillet::test
