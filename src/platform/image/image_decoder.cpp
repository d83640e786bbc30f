#include "platform/image/image_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <limits>
#include <mutex>

#include "platform/image/white_composite.h"

namespace quillet {
namespace {

// Qt's own default (128 MiB) refuses ordinary 40-megapixel photographs; 1 GiB
// takes a 16384 x 16384 scan and still refuses absurd headers.
constexpr int kAllocationLimitMiB = 1024;

void SetAllocationLimitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(kAllocationLimitMiB); });
}

// Formats WhiteRgbRow reads directly; anything else (palette, 1-bit, 16-bit,
// float) is converted once by Qt to 8-bit (A)RGB with straight alpha.
bool IsDirectFormat(QImage::Format f) {
    switch (f) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGB888:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBX8888:
        case QImage::Format_Grayscale8:
            return true;
        default:
            return false;
    }
}

}  // namespace

struct DecodedImage::Impl {
    QImage image;
};

DecodedImage::DecodedImage() = default;
DecodedImage::~DecodedImage() = default;
DecodedImage::DecodedImage(DecodedImage&&) noexcept = default;
DecodedImage& DecodedImage::operator=(DecodedImage&&) noexcept = default;

bool DecodedImage::IsNull() const { return !impl_ || impl_->image.isNull(); }
int DecodedImage::Width() const { return IsNull() ? 0 : impl_->image.width(); }
int DecodedImage::Height() const { return IsNull() ? 0 : impl_->image.height(); }
void DecodedImage::Reset() { impl_.reset(); }

void DecodedImage::WhiteRgbRow(int y, std::uint8_t* rgb) const {
    const QImage& img = impl_->image;
    const std::size_t w = static_cast<std::size_t>(img.width());
    const uchar* line = img.constScanLine(y);
    auto words = reinterpret_cast<const std::uint32_t*>(line);
    switch (img.format()) {
        case QImage::Format_RGB32: Xrgb32ToRgb(words, w, rgb); break;
        case QImage::Format_ARGB32: Argb32OntoWhite(words, w, rgb); break;
        case QImage::Format_ARGB32_Premultiplied: PremultipliedArgb32OntoWhite(words, w, rgb); break;
        case QImage::Format_RGB888: std::copy(line, line + 3 * w, rgb); break;
        case QImage::Format_RGBA8888: RgbaOntoWhite(line, w, rgb); break;
        case QImage::Format_RGBX8888: RgbxToRgb(line, w, rgb); break;
        case QImage::Format_Grayscale8: GreyToRgb(line, w, rgb); break;
        default: break;  // not reached: DecodeImage converts other formats
    }
}

bool DecodeImage(std::string_view bytes, DecodedImage& image) {
    image.Reset();
    SetAllocationLimitOnce();
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max())) return false;
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    auto impl = std::make_unique<DecodedImage::Impl>();
    if (!reader.read(&impl->image) || impl->image.isNull()) return false;
    QImage& img = impl->image;
    if (!IsDirectFormat(img.format())) {
        img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (img.isNull()) return false;
    }
    image.impl_ = std::move(impl);
    return true;
}

std::uint64_t DecodeAllocationLimit() { return std::uint64_t{kAllocationLimitMiB} << 20; }

}  // namespace quillet
