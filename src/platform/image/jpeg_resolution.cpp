// Resolution of a JPEG file: the JFIF density when its unit is a length,
// otherwise the EXIF resolution tags.
#include <cmath>
#include <cstdint>

#include "platform/image/byte_view.h"
#include "platform/image/exif_directory.h"
#include "platform/image/image_resolution.h"
#include "platform/image/jpeg_segments.h"

namespace quillet {
namespace {

constexpr std::uint32_t kTagXResolution = 0x011A;
constexpr std::uint32_t kTagYResolution = 0x011B;
constexpr std::uint32_t kTagResolutionUnit = 0x0128;
constexpr std::uint32_t kTypeShort = 3;
constexpr std::uint32_t kTypeRational = 5;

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
    double x = 0, y = 0;
    std::uint32_t unit = 2;  // inches unless the directory says otherwise
    bool found = ForEachFirstDirectoryEntry(tiff, [&](const ByteView& v, bool be, const ExifEntry& e) {
        std::uint32_t value = 0;
        v.U32(e.at + 8, be, value);
        if ((e.tag == kTagXResolution || e.tag == kTagYResolution) && e.type == kTypeRational && e.count >= 1) {
            (e.tag == kTagXResolution ? x : y) = Rational(v, be, value);
        } else if (e.tag == kTagResolutionUnit && e.type == kTypeShort && e.count >= 1) {
            v.U16(e.at + 8, be, unit);
        }
    });
    if (!found) return {};
    if (unit == 3) return {x * 2.54, y * 2.54};
    if (unit == 2) return {x, y};
    return {};
}

// The first JFIF segment with a length unit decides; otherwise the first
// EXIF segment.
ImageResolution ReadJpegResolution(std::string_view bytes) {
    std::string_view exif;
    bool haveJfif = false;
    ImageResolution jfif;
    ForEachJpegSegment(bytes, [&](std::uint32_t marker, std::string_view payload) {
        if (haveJfif) return;
        if (marker == 0xE0 && payload.size() >= 12 && payload.substr(0, 5) == std::string_view("JFIF\0", 5)) {
            ByteView j(payload);
            std::uint32_t units = 0, dx = 0, dy = 0;
            j.U8(7, units);
            j.U16BE(8, dx);
            j.U16BE(10, dy);
            if (units == 1) jfif = {static_cast<double>(dx), static_cast<double>(dy)}, haveJfif = true;
            if (units == 2) jfif = {dx * 2.54, dy * 2.54}, haveJfif = true;
        } else if (marker == 0xE1 && exif.empty()) {
            exif = ExifPayload(payload);
        }
    });
    if (haveJfif) return jfif;
    return exif.empty() ? ImageResolution{} : ReadExifResolution(exif);
}

std::string_view ExifPayload(std::string_view app1) {
    constexpr std::string_view kExif("Exif\0\0", 6);
    return app1.size() > kExif.size() && app1.substr(0, kExif.size()) == kExif ? app1.substr(kExif.size())
                                                                               : std::string_view();
}

}  // namespace quillet
