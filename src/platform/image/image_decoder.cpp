#include "platform/image/image_decoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/image/decode_memory.h"
#include "platform/image/qt_decoder_api.h"

namespace quillet {
namespace {

// Qt's own default (128 MiB) refuses ordinary 40-megapixel photographs; 1 GiB
// takes a 16384 x 16384 scan and still refuses absurd headers. It holds for
// everything the decode needs: the image and what the decoder keeps beside it.
constexpr std::uint64_t kAllocationLimit = std::uint64_t{1024} << 20;

std::string ExecutableFolder() {
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminator and cuts silently, so a result that fills the whole buffer may
    // be truncated and is refused.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(n));
    // Keeps the final slash, so a file name can be appended directly.
    return path.substr(0, path.find_last_of('/') + 1);
}

// The module is looked for beside the program, then in the installed library
// folder, then where the build put it. It stays loaded until the process ends.
const QuilletQtDecoderApi* LoadApi() {
    static const QuilletQtDecoderApi* api = nullptr;
    static std::once_flag once;
    // Runs once even when several threads decode at the same time. A failed search is remembered
    // too: the pointer stays null and the folders are not tried again.
    std::call_once(once, [] {
        std::vector<std::string> candidates;
        if (std::string folder = ExecutableFolder(); !folder.empty()) {
            candidates.push_back(folder + kQtDecoderModuleName);
#ifdef QUILLET_IMAGE_MODULE_FROM_BIN
            candidates.push_back(folder + QUILLET_IMAGE_MODULE_FROM_BIN + "/" + kQtDecoderModuleName);
#endif
        }
#ifdef QUILLET_IMAGE_MODULE_PATH
        candidates.push_back(QUILLET_IMAGE_MODULE_PATH);
#endif
        for (const std::string& path : candidates) {
            if (::access(path.c_str(), R_OK) != 0) continue;
            // RTLD_NOW makes a module with unresolved functions fail here, where the next
            // candidate can be tried, instead of in the middle of a decode. RTLD_LOCAL keeps its
            // symbols from being used to resolve libraries loaded later.
            void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) continue;
            auto entry = reinterpret_cast<QuilletQtDecoderEntry>(::dlsym(module, kQtDecoderEntryName));
            const QuilletQtDecoderApi* found = entry ? entry() : nullptr;
            // The version must match before any other member of the table is used; a module built
            // for another one is closed and the search goes on.
            if (found && found->abiVersion == kQtDecoderAbiVersion) {
                api = found;
                return;
            }
            ::dlclose(module);
        }
    });
    return api;
}

}  // namespace

struct DecodedImage::Impl {
    const QuilletQtDecoderApi* api = nullptr;
    void* handle = nullptr;
    int width = 0;
    int height = 0;
    bool grey = false;
    ~Impl() {
        if (handle) api->release(handle);
    }
};

// Defaulted here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
DecodedImage::DecodedImage() = default;
DecodedImage::~DecodedImage() = default;
DecodedImage::DecodedImage(DecodedImage&&) noexcept = default;
DecodedImage& DecodedImage::operator=(DecodedImage&&) noexcept = default;

bool DecodedImage::IsNull() const { return !impl_; }
int DecodedImage::Width() const { return impl_ ? impl_->width : 0; }
int DecodedImage::Height() const { return impl_ ? impl_->height : 0; }
bool DecodedImage::IsGrey() const { return impl_ && impl_->grey; }
void DecodedImage::Reset() { impl_.reset(); }

void DecodedImage::WhiteRgbRow(int y, std::uint8_t* rgb) const { impl_->api->whiteRgbRow(impl_->handle, y, rgb); }
void DecodedImage::ReleaseRowsAbove(int y) {
    if (impl_) impl_->api->releaseRowsAbove(impl_->handle, y);
}
void DecodedImage::WhiteGreyRow(int y, std::uint8_t* grey) const {
    impl_->api->whiteGreyRow(impl_->handle, y, grey);
}

bool DecodeImage(std::string_view bytes, DecodedImage& image, int index, std::uint64_t tiffDirectory) {
    image.Reset();
    const QuilletQtDecoderApi* api = LoadApi();
    if (!api || bytes.empty() || index < 0) return false;
    // What the decoder keeps beside the image comes out of the image's share.
    const std::uint64_t working = DecoderWorkingBytes(bytes, tiffDirectory);
    if (working >= kAllocationLimit) return false;
    auto impl = std::make_unique<DecodedImage::Impl>();
    impl->api = api;
    int grey = 0;
    if (!api->decode(bytes.data(), bytes.size(), index, tiffDirectory, kAllocationLimit - working, &impl->handle,
                     &impl->width, &impl->height, &grey)) {
        return false;
    }
    impl->grey = grey != 0;
    image.impl_ = std::move(impl);
    return true;
}

bool ImageDecoderAvailable() { return LoadApi() != nullptr; }

std::uint64_t DecodeAllocationLimit() { return kAllocationLimit; }

}  // namespace quillet
