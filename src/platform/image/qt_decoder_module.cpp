// The Qt side of the image decoder, built as a module of its own (see
// qt_decoder_api.h): QImageReader decodes, and rows are composited onto white
// by our own code.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <limits>
#include <mutex>
#include <new>

#include "platform/image/qt_decoder_api.h"
#include "platform/image/white_composite.h"

namespace {

using namespace quillet;

// Formats whiteRgbRow reads directly; anything else (palette, 1-bit, 16-bit,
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

int Decode(const char* data, std::size_t size, int allocationLimitMiB, void** handle, int* width, int* height) {
    static std::once_flag once;
    std::call_once(once, [allocationLimitMiB] { QImageReader::setAllocationLimit(allocationLimitMiB); });
    *handle = nullptr;
    if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max())) return 0;
    try {
        QByteArray bytes = QByteArray::fromRawData(data, static_cast<qsizetype>(size));
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly)) return 0;
        QImageReader reader(&buffer);
        reader.setAutoTransform(false);  // no orientation metadata is applied
        auto image = new QImage;
        if (!reader.read(image) || image->isNull()) {
            delete image;
            return 0;
        }
        if (!IsDirectFormat(image->format())) {
            *image = image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            if (image->isNull()) {
                delete image;
                return 0;
            }
        }
        *handle = image;
        *width = image->width();
        *height = image->height();
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void WhiteRgbRow(const void* handle, int y, std::uint8_t* rgb) {
    const QImage& img = *static_cast<const QImage*>(handle);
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
        default: break;  // not reached: Decode converts other formats
    }
}

void Release(void* handle) { delete static_cast<QImage*>(handle); }

const QuilletQtDecoderApi kApi = {kQtDecoderAbiVersion, Decode, WhiteRgbRow, Release};

}  // namespace

extern "C" __attribute__((visibility("default"))) const QuilletQtDecoderApi* quillet_qt_decoder_api() { return &kApi; }
