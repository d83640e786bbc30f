// Resolution of a JPEG file: the JFIF density when its unit is a length,
// otherwise the EXIF resolution tags.
#include <cmath>
#include <cstdint>

#include "platform/image/byte_view.h"
#include "platform/image/image_resolution.h"

namespace quillet {
namespace {

constexpr std::uint32_t kTagXResolution = 0x011A;
constexpr std::uint32_t kTagYResolution = 0x011B;
constexpr std::uint32_t kTagResolutionUnit = 0x0128;
constexpr std::uint32_t kTypeShort = 3;
constexpr std::uint32_t kTypeRational = 5;
// An image directory holds far fewer entries; the cap bounds the walk.
constexpr std::uint32_t kMaxDirectoryEntries = 1000;

bool IsStandalone(std::uint32_t marker) {
    return marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
}

// Reads a RATIONAL value; a zero denominator gives NaN, which the caller's
// plausibility check then treats as "not stored".
double Rational(const ByteView& v, bool be, std::uint64_t offset) {
    std::uint32_t num = 0, den = 0;
    if (!v.U32(offset, be, num) || !v.U32(offset + 4, be, den)) return 0;
    return den == 0 ? std::nan("") : static_cast<double>(num) / den;
}

}  // namespace

// `tiff` is the TIFF structure inside an EXIF APP1 segment (after "Exif\0\0").
ImageResolution ReadExifResolution(std::string_view tiff) {
    ByteView v(tiff);
    bool be;
    if (v.StartsWith(0, "II*\0")) {
        be = false;
    } else if (v.StartsWith(0, std::string_view("MM\0*", 4))) {
        be = true;
    } else {
        return {};
    }
    std::uint32_t ifd = 0, count = 0;
    if (!v.U32(4, be, ifd) || !v.U16(ifd, be, count) || count > kMaxDirectoryEntries) return {};
    double x = 0, y = 0;
    std::uint32_t unit = 2;  // inches unless the directory says otherwise
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint64_t entry = std::uint64_t{ifd} + 2 + 12u * k;
        std::uint32_t tag = 0, type = 0, n = 0, value = 0;
        if (!v.U16(entry, be, tag) || !v.U16(entry + 2, be, type) || !v.U32(entry + 4, be, n) ||
            !v.U32(entry + 8, be, value)) {
            break;
        }
        if ((tag == kTagXResolution || tag == kTagYResolution) && type == kTypeRational && n >= 1) {
            (tag == kTagXResolution ? x : y) = Rational(v, be, value);
        } else if (tag == kTagResolutionUnit && type == kTypeShort && n >= 1) {
            v.U16(entry + 8, be, unit);
        }
    }
    if (unit == 3) return {x * 2.54, y * 2.54};
    if (unit == 2) return {x, y};
    return {};
}

// Walks the marker segments up to the first scan.
ImageResolution ReadJpegResolution(std::string_view bytes) {
    ByteView v(bytes);
    if (!v.StartsWith(0, "\xFF\xD8")) return {};
    std::string_view exif;
    std::uint64_t i = 2;
    std::uint32_t marker = 0, length = 0;
    while (v.Has(i, 2)) {
        std::uint32_t b = 0;
        v.U8(i, b);
        if (b != 0xFF) {  // garbage between segments: search forward
            ++i;
            continue;
        }
        v.U8(i + 1, marker);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (IsStandalone(marker)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || !v.U16BE(i + 2, length) || length < 2) break;
        std::string_view payload = v.Sub(i + 4, length - 2);
        if (marker == 0xE0 && payload.size() >= 12 && payload.substr(0, 5) == std::string_view("JFIF\0", 5)) {
            ByteView jfif(payload);
            std::uint32_t units = 0, dx = 0, dy = 0;
            jfif.U8(7, units);
            jfif.U16BE(8, dx);
            jfif.U16BE(10, dy);
            if (units == 1) return {static_cast<double>(dx), static_cast<double>(dy)};
            if (units == 2) return {dx * 2.54, dy * 2.54};
        } else if (marker == 0xE1 && exif.empty() && payload.size() > 6 &&
                   payload.substr(0, 6) == std::string_view("Exif\0\0", 6)) {
            exif = payload.substr(6);
        }
        i += 2 + std::uint64_t{length};
    }
    return exif.empty() ? ImageResolution{} : ReadExifResolution(exif);
}

}  // namespace quillet
