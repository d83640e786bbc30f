// Decoding through GDI+: the image is loaded from the bytes, the frame asked
// for selected, and drawn over opaque white onto a 24-bit RGB canvas of its
// own size, which then holds the pixels the rows are read from.
#include "platform/image/image_decoder.h"

#include "platform/win32/gdiplus_use.h"
#include "platform/win32/image/gdiplus_objects.h"

namespace quillet {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using win32::GdipBitmap;

namespace {

// As on Linux: a 16384 x 16384 scan fits, absurd headers do not.
constexpr std::uint64_t kAllocationLimit = std::uint64_t{1024} << 20;

GdipBitmap WhiteCanvas(GpBitmap* image, int width, int height) {
    GpBitmap* canvas = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat24bppRGB, nullptr, &canvas) != Ok) return nullptr;
    GdipBitmap owned(canvas);
    GpGraphics* graphics = nullptr;
    if (GdipGetImageGraphicsContext(canvas, &graphics) != Ok) return nullptr;
    win32::GdipGraphics ownedGraphics(graphics);
    GdipSetInterpolationMode(graphics, InterpolationModeHighQuality);
    GpSolidFill* white = nullptr;
    if (GdipCreateSolidFill(0xFFFFFFFF, &white) != Ok) return nullptr;
    win32::GdipBrush ownedWhite(white);
    if (GdipFillRectangleI(graphics, white, 0, 0, width, height) != Ok) return nullptr;
    // Damaged image data shows here: GDI+ decodes when it draws.
    if (GdipDrawImageRectI(graphics, image, 0, 0, width, height) != Ok) return nullptr;
    return owned;
}

bool AllGrey(const BitmapData& bits) {
    for (UINT y = 0; y < bits.Height; ++y) {
        const auto* p = static_cast<const std::uint8_t*>(bits.Scan0) + static_cast<std::ptrdiff_t>(y) * bits.Stride;
        for (UINT x = 0; x < bits.Width; ++x, p += 3) {
            if (p[0] != p[1] || p[1] != p[2]) return false;
        }
    }
    return true;
}

}  // namespace

struct DecodedImage::Impl {
    win32::GdiplusUse gdiplus;  // first in, last out
    GdipBitmap canvas;
    BitmapData bits{};          // the canvas, locked for reading while the image lives
    bool locked = false;
    int width = 0;
    int height = 0;
    bool grey = false;

    ~Impl() {
        if (locked) GdipBitmapUnlockBits(canvas.get(), &bits);
    }
    // Row `y` of the canvas: blue, green, red for each pixel.
    const std::uint8_t* Row(int y) const {
        return static_cast<const std::uint8_t*>(bits.Scan0) + static_cast<std::ptrdiff_t>(y) * bits.Stride;
    }
};

DecodedImage::DecodedImage() = default;
DecodedImage::~DecodedImage() = default;
DecodedImage::DecodedImage(DecodedImage&&) noexcept = default;
DecodedImage& DecodedImage::operator=(DecodedImage&&) noexcept = default;

bool DecodedImage::IsNull() const { return !impl_; }
int DecodedImage::Width() const { return impl_ ? impl_->width : 0; }
int DecodedImage::Height() const { return impl_ ? impl_->height : 0; }
bool DecodedImage::IsGrey() const { return impl_ && impl_->grey; }
void DecodedImage::Reset() { impl_.reset(); }

void DecodedImage::WhiteRgbRow(int y, std::uint8_t* rgb) const {
    const std::uint8_t* bgr = impl_->Row(y);
    for (int x = 0; x < impl_->width; ++x, bgr += 3, rgb += 3) {
        rgb[0] = bgr[2];
        rgb[1] = bgr[1];
        rgb[2] = bgr[0];
    }
}

// GDI+ keeps the canvas locked for reading as a whole.
void DecodedImage::ReleaseRowsAbove(int) {}

void DecodedImage::WhiteGreyRow(int y, std::uint8_t* grey) const {
    const std::uint8_t* bgr = impl_->Row(y);
    for (int x = 0; x < impl_->width; ++x, bgr += 3) grey[x] = bgr[0];
}

bool DecodeImage(std::string_view bytes, DecodedImage& image, int index, std::uint64_t) {
    image.Reset();
    if (bytes.empty() || index < 0) return false;
    auto impl = std::make_unique<DecodedImage::Impl>();
    if (!impl->gdiplus.Started()) return false;
    win32::Stream stream;
    GdipBitmap source = win32::LoadBitmap(bytes, stream);
    if (!source || static_cast<unsigned>(index) >= win32::FrameCount(source.get()) ||
        !win32::SelectFrame(source.get(), static_cast<unsigned>(index))) {
        return false;
    }
    UINT width = 0, height = 0;
    if (GdipGetImageWidth(source.get(), &width) != Ok || GdipGetImageHeight(source.get(), &height) != Ok) return false;
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        std::uint64_t{width} * height * 4 > kAllocationLimit) {
        return false;
    }
    impl->width = static_cast<int>(width);
    impl->height = static_cast<int>(height);
    impl->canvas = WhiteCanvas(source.get(), impl->width, impl->height);
    source.reset();  // the canvas holds the pixels from here on
    stream.reset();
    if (!impl->canvas) return false;
    const Rect all(0, 0, impl->width, impl->height);
    if (GdipBitmapLockBits(impl->canvas.get(), &all, ImageLockModeRead, PixelFormat24bppRGB, &impl->bits) != Ok)
        return false;
    impl->locked = true;
    impl->grey = AllGrey(impl->bits);
    image.impl_ = std::move(impl);
    return true;
}

bool ImageDecoderAvailable() { return win32::GdiplusUse().Started(); }

std::uint64_t DecodeAllocationLimit() { return kAllocationLimit; }

}  // namespace quillet
