// The Qt side of the image decoder, built as a module of its own (see
// qt_decoder_api.h): QImageReader decodes, and rows are composited onto white
// by our own code.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QIODevice>
#include <QImageReader>
#include <QtGlobal>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/image/qt_decoder_api.h"
#include "platform/image/tiff_single_page.h"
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

// A decoded image and how its rows are read.
struct Decoded {
    QImage image;
    bool grey = false;
    // A grey palette image (Indexed8): each index's colour composited onto white.
    std::uint8_t greyOfIndex[256] = {};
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

// Fills the grey value of every index when all colours of a palette image are
// grey. Indices past the table are drawn as Qt draws them: transparent (white
// here) in a table with alpha, black otherwise; an empty table is a grey ramp.
bool GreyPalette(const QImage& image, std::uint8_t* greyOfIndex) {
    const QList<QRgb> table = image.colorTable();
    const std::uint8_t beyond = image.hasAlphaChannel() ? 255 : 0;
    for (int i = 0; i < 256; ++i) {
        if (table.isEmpty()) {
            greyOfIndex[i] = static_cast<std::uint8_t>(i);
            continue;
        }
        if (i >= table.size()) {
            greyOfIndex[i] = beyond;
            continue;
        }
        QRgb c = table[i];
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) return false;
        greyOfIndex[i] = OverWhite(static_cast<std::uint32_t>(qRed(c)), static_cast<std::uint32_t>(qAlpha(c)));
    }
    return true;
}

// `image` in `format`, made only when both copies fit in `limit` bytes at
// once; a null image otherwise.
QImage ConvertedWithin(const QImage& image, QImage::Format format, std::uint64_t limit) {
    const std::uint64_t copy = static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height()) *
                               static_cast<std::uint64_t>(QImage::toPixelFormat(format).bitsPerPixel()) / 8;
    if (static_cast<std::uint64_t>(image.sizeInBytes()) + copy > limit) return QImage();
    return image.convertToFormat(format);
}

// Brings the image into a form the row functions read: grey sources (8- and
// 16-bit grey, palettes of greys only, 1-bit images) as 8-bit grey or a grey
// palette, everything else as one of the direct formats. The conversion
// counts against `limit` with the image it comes from.
bool Normalise(Decoded& d, std::uint64_t limit) {
    QImage& image = d.image;
    switch (image.format()) {
        case QImage::Format_Grayscale16:
            image = ConvertedWithin(image, QImage::Format_Grayscale8, limit);
            break;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            image = ConvertedWithin(image, QImage::Format_Indexed8, limit);
            break;
        default:
            break;
    }
    if (image.isNull()) return false;
    if (image.format() == QImage::Format_Grayscale8) {
        d.grey = true;
    } else if (image.format() == QImage::Format_Indexed8 && GreyPalette(image, d.greyOfIndex)) {
        d.grey = true;
    } else if (!IsDirectFormat(image.format())) {
        image = ConvertedWithin(image, image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32, limit);
    }
    return !image.isNull();
}

void WhiteRgbRow(const void* handle, int y, std::uint8_t* rgb);
void GreyWhenEveryPixelIs(Decoded& d, std::uint64_t limit);

// A TIFF page read as a file of its own (tiff_single_page.h).
class SinglePageDevice : public QIODevice {
public:
    explicit SinglePageDevice(const TiffSinglePage& page) : page_(page) {}
    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(page_.Size()); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 at = pos();
        const qint64 count = std::min(maxSize, size() - at);
        if (count <= 0) return 0;
        page_.Read(static_cast<std::uint64_t>(at), static_cast<std::uint64_t>(count), data);
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const TiffSinglePage& page_;
};

int DecodeOnQtThread(const char* data, std::size_t size, int index, std::uint64_t tiffDirectory,
                     std::uint64_t allocationLimit, void** handle, int* width, int* height, int* grey) {
    // Qt counts in whole MiB, and takes 0 for no limit at all.
    const std::uint64_t mib = allocationLimit >> 20;
    if (mib == 0) return 0;
    QImageReader::setAllocationLimit(static_cast<int>(std::min<std::uint64_t>(mib, std::numeric_limits<int>::max())));
    if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max())) return 0;
    try {
        QByteArray bytes = QByteArray::fromRawData(data, static_cast<qsizetype>(size));
        QBuffer buffer(&bytes);
        // A TIFF page whose directory is known is read as a file of its own.
        const TiffSinglePage page(std::string_view(data, size), tiffDirectory);
        SinglePageDevice single(page);
        const bool direct = tiffDirectory > 0 && page.Valid();
        QIODevice& device = direct ? static_cast<QIODevice&>(single) : buffer;
        if (!device.open(QIODevice::ReadOnly)) return 0;
        QImageReader reader(&device);
        reader.setAutoTransform(false);  // orientation is applied on the page, not to the pixels
        if (!direct && index > 0 && !reader.jumpToImage(index)) return 0;
        auto decoded = std::make_unique<Decoded>();
        if (!reader.read(&decoded->image) || decoded->image.isNull() || !Normalise(*decoded, allocationLimit))
            return 0;
        if (!decoded->grey) GreyWhenEveryPixelIs(*decoded, allocationLimit);
        *width = decoded->image.width();
        *height = decoded->image.height();
        *grey = decoded->grey ? 1 : 0;
        *handle = decoded.release();
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int Decode(const char* data, std::size_t size, int index, std::uint64_t tiffDirectory, std::uint64_t allocationLimit,
           void** handle, int* width, int* height, int* grey) {
    *handle = nullptr;
    return QtThread::Instance().Run([&] {
        return DecodeOnQtThread(data, size, index, tiffDirectory, allocationLimit, handle, width, height, grey);
    });
}

// Reading rows and freeing the image touch only the image's memory, which any
// thread may do.
void WhiteRgbRow(const void* handle, int y, std::uint8_t* rgb) {
    const Decoded& d = *static_cast<const Decoded*>(handle);
    const QImage& img = d.image;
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
        case QImage::Format_Indexed8:
            for (std::size_t x = 0; x < w; ++x, rgb += 3) rgb[0] = rgb[1] = rgb[2] = d.greyOfIndex[line[x]];
            break;
        default: break;  // not reached: Normalise converts other formats
    }
}

// Some grey sources reach us as colour pixels: Qt reads every GIF, 16-bit
// grey TIFFs and many scans as 32-bit colour. When every pixel composited onto
// white is grey, the image becomes 8-bit grey. A colour image usually shows
// colour in its first row, so the test costs little. The grey copy is made
// only when it fits in `limit` beside the colour one; a grey image stays in
// colour otherwise, which shows the same.
void GreyWhenEveryPixelIs(Decoded& d, std::uint64_t limit) {
    const int w = d.image.width(), h = d.image.height();
    const std::uint64_t greyBytes = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (static_cast<std::uint64_t>(d.image.sizeInBytes()) + greyBytes > limit) return;
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(w));
    auto rowIsGrey = [&](int y) {
        WhiteRgbRow(&d, y, rgb.data());
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            if (rgb[i] != rgb[i + 1] || rgb[i + 1] != rgb[i + 2]) return false;
        }
        return true;
    };
    for (int y = 0; y < h; ++y) {
        if (!rowIsGrey(y)) return;
    }
    QImage grey(w, h, QImage::Format_Grayscale8);
    if (grey.isNull()) return;
    for (int y = 0; y < h; ++y) {
        WhiteRgbRow(&d, y, rgb.data());
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < w; ++x) out[x] = rgb[3 * static_cast<std::size_t>(x)];
    }
    d.image = std::move(grey);
    d.grey = true;
}

void WhiteGreyRow(const void* handle, int y, std::uint8_t* grey) {
    const Decoded& d = *static_cast<const Decoded*>(handle);
    const std::size_t w = static_cast<std::size_t>(d.image.width());
    const uchar* line = d.image.constScanLine(y);
    if (d.image.format() == QImage::Format_Indexed8) {
        for (std::size_t x = 0; x < w; ++x) grey[x] = d.greyOfIndex[line[x]];
    } else {
        std::copy(line, line + w, grey);
    }
}

// The whole pages of the rows' memory are dropped; the image keeps its
// allocation, which reads as zeros there, until it is freed.
void ReleaseRowsAbove(void* handle, int y) {
    const QImage& image = static_cast<Decoded*>(handle)->image;
    if (y <= 0 || y > image.height()) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image.constBits());
    const std::uintptr_t end =
        begin + static_cast<std::uintptr_t>(image.bytesPerLine()) * static_cast<std::uintptr_t>(y);
    const std::uintptr_t from = (begin + page - 1) / page * page, to = end / page * page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void Release(void* handle) { delete static_cast<Decoded*>(handle); }

const QuilletQtDecoderApi kApi = {kQtDecoderAbiVersion, Decode, WhiteRgbRow, WhiteGreyRow, ReleaseRowsAbove, Release};

}  // namespace

extern "C" __attribute__((visibility("default"))) const QuilletQtDecoderApi* quillet_qt_decoder_api() { return &kApi; }
