// The pages of a TIFF file as GDI+ presents them: one frame per directory,
// each with the directory's tags as property items.
#include "platform/image/tiff_pages.h"

#include <cstdint>

#include "platform/image/byte_view.h"
#include "platform/win32/gdiplus_use.h"
#include "platform/win32/image/gdiplus_objects.h"

namespace quillet {
namespace {

using namespace Gdiplus;

constexpr PROPID kNewSubfileType = 0x00FE;
constexpr PROPID kOrientation = 0x0112;
constexpr PROPID kXResolution = 0x011A;
constexpr PROPID kYResolution = 0x011B;
constexpr PROPID kResolutionUnit = 0x0128;
constexpr PROPID kIccProfile = 0x8773;
// NewSubfileType bits of directories that only accompany a page: a
// reduced-resolution copy, a transparency mask.
constexpr std::uint32_t kNotAPage = 0x1 | 0x4;

// GDI+ hands property values over in the machine's byte order.
bool Unsigned(GpImage* image, PROPID id, std::uint32_t& out) {
    WORD type = 0;
    const std::string value = win32::PropertyValue(image, id, type);
    ByteView v(value);
    if (type == PropertyTagTypeShort) return v.U16LE(0, out);
    if (type == PropertyTagTypeLong) return v.U32LE(0, out);
    return false;
}

double Rational(GpImage* image, PROPID id) {
    WORD type = 0;
    const std::string value = win32::PropertyValue(image, id, type);
    std::uint32_t numerator = 0, denominator = 0;
    ByteView v(value);
    if (type != PropertyTagTypeRational || !v.U32LE(0, numerator) || !v.U32LE(4, denominator) || denominator == 0)
        return 0;
    return static_cast<double>(numerator) / denominator;
}

ImageResolution FrameResolution(GpImage* image) {
    std::uint32_t unit = 2;  // inches when the tag is missing
    Unsigned(image, kResolutionUnit, unit);
    const ImageResolution stored{Rational(image, kXResolution), Rational(image, kYResolution)};
    if (unit == 3) return {stored.x * 2.54, stored.y * 2.54};
    if (unit == 2) return stored;
    return {};
}

TiffPage ReadPage(GpImage* image, int frame) {
    TiffPage page;
    page.directory = frame;
    page.resolution = FrameResolution(image);
    std::uint32_t orientation = 1;
    if (Unsigned(image, kOrientation, orientation) && orientation >= 1 && orientation <= 8)
        page.orientation = static_cast<int>(orientation);
    WORD type = 0;
    page.iccProfile = win32::PropertyValue(image, kIccProfile, type);
    return page;
}

bool IsPage(GpImage* image) {
    std::uint32_t type = 0;
    return !Unsigned(image, kNewSubfileType, type) || (type & kNotAPage) == 0;
}

}  // namespace

TiffPages ReadTiffPages(std::string_view bytes) {
    TiffPages result;
    win32::GdiplusUse gdiplus;
    if (!gdiplus.Started()) return result;
    win32::Stream stream;
    win32::GdipBitmap bitmap = win32::LoadBitmap(bytes, stream);
    if (!bitmap) return result;
    const unsigned frames = win32::FrameCount(bitmap.get());
    TiffPage first;  // stands in when no frame is marked as a page
    for (unsigned frame = 0; frame < frames; ++frame) {
        if (!win32::SelectFrame(bitmap.get(), frame)) {
            result.damagedAfter = true;
            break;
        }
        if (IsPage(bitmap.get())) {
            result.pages.push_back(ReadPage(bitmap.get(), static_cast<int>(frame)));
        } else if (frame == 0) {
            first = ReadPage(bitmap.get(), 0);
        }
    }
    if (result.pages.empty() && frames > 0 && !result.damagedAfter) result.pages.push_back(std::move(first));
    return result;
}

// The resolution of the first page, as the pages are read.
ImageResolution ReadTiffResolution(std::string_view bytes) {
    TiffPages tiff = ReadTiffPages(bytes);
    return tiff.pages.empty() ? ImageResolution{} : tiff.pages.front().resolution;
}

}  // namespace quillet
