// The Qt side of the image decoder, built as a module of its own (see
// qt_decoder_api.h): QImageReader decodes, and rows are composited onto white
// by our own code.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

#include "platform/image/qt_decoder_api.h"
#include "platform/image/white_composite.h"

namespace {

using namespace quillet;

// Qt's image plugins print warnings about damaged files ("libpng error", TIFF
// messages); the converter reports such a file with its own text, so the
// warnings are dropped while the module decodes and passed on otherwise.
thread_local bool decodingNow = false;
QtMessageHandler previousHandler = nullptr;

void QuietWhileDecoding(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (decodingNow && type != QtFatalMsg) return;
    if (previousHandler) previousHandler(type, context, message);
}

// Every Qt call of the module runs on this one thread, started on first use
// and kept until the process ends.
//
// Without a Qt application object, Qt takes the first thread that uses it for
// its main thread and keeps its plugin loader and plugin objects there until
// exit. Were that a conversion worker, which ends with its job, those objects
// would be left pointing at the worker's freed thread data and the process
// would corrupt its heap on exit. This thread never ends, so the objects stay
// valid, and no worker ever becomes Qt's thread. It is detached on purpose
// and its object never destroyed: both live exactly as long as the process.
class QtThread {
public:
    static QtThread& Instance() {
        static QtThread* thread = new QtThread;
        return *thread;
    }

    // Runs `task` on the Qt thread and returns its result; one task at a time.
    int Run(const std::function<int()>& task) {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return task_ == nullptr; });
        task_ = &task;
        done_ = false;
        wake_.notify_one();
        finished_.wait(lock, [this] { return done_; });
        task_ = nullptr;
        idle_.notify_one();
        return result_;
    }

private:
    QtThread() {
        previousHandler = qInstallMessageHandler(QuietWhileDecoding);
        std::thread([this] { Loop(); }).detach();
    }

    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return task_ != nullptr && !done_; });
            decodingNow = true;
            result_ = (*task_)();
            decodingNow = false;
            done_ = true;
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_, idle_;
    const std::function<int()>* task_ = nullptr;
    bool done_ = false;
    int result_ = 0;
};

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

int DecodeOnQtThread(const char* data, std::size_t size, int allocationLimitMiB, void** handle, int* width,
                     int* height) {
    QImageReader::setAllocationLimit(allocationLimitMiB);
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

int Decode(const char* data, std::size_t size, int allocationLimitMiB, void** handle, int* width, int* height) {
    *handle = nullptr;
    return QtThread::Instance().Run(
        [&] { return DecodeOnQtThread(data, size, allocationLimitMiB, handle, width, height); });
}

// Reading rows and freeing the image touch only the image's memory, which any
// thread may do.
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
