/*
 * Carries images between memory and GDI+ through its flat API, which must already be running.
 * Loading sets a bitmap on a stream over the bytes; frames are then counted and selected along the
 * bitmap's first dimension, and properties are read from the active one. Saving finds an encoder
 * by MIME type, lets it write to a growing memory stream and copies the result out.
 */
#include "platform/win32/image/gdiplus_objects.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace quillet::win32 {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

Stream MemoryStream(std::string_view bytes) {
    // SHCreateMemStream takes a 32-bit length, so without this test 4 GiB plus 5 bytes would be
    // cut to 5.
    if (bytes.size() > 0xFFFFFFFFu) return nullptr;
    return Stream(::SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
}

GdipBitmap LoadBitmap(std::string_view bytes, Stream& stream) {
    // The assignment releases the stream held before, so a bitmap still reading from that one must
    // be gone by now.
    stream = MemoryStream(bytes);
    if (!stream) return nullptr;
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromStream(stream.get(), &bitmap) != Ok) return nullptr;
    return GdipBitmap(bitmap);
}

namespace {

bool FirstDimension(GpBitmap* bitmap, GUID& dimension) {
    UINT count = 0;
    if (GdipImageGetFrameDimensionsCount(bitmap, &count) != Ok || count == 0) return false;
    std::vector<GUID> dimensions(count);
    if (GdipImageGetFrameDimensionsList(bitmap, dimensions.data(), count) != Ok) return false;
    dimension = dimensions[0];
    return true;
}

}  // namespace

unsigned FrameCount(GpBitmap* bitmap) {
    GUID dimension;
    UINT frames = 0;
    // A bitmap whose dimensions cannot be read counts as a single frame, which matches SelectFrame
    // accepting just index 0 for it.
    if (!FirstDimension(bitmap, dimension) || GdipImageGetFrameCount(bitmap, &dimension, &frames) != Ok) return 1;
    return std::max<UINT>(frames, 1);
}

bool SelectFrame(GpBitmap* bitmap, unsigned index) {
    GUID dimension;
    if (!FirstDimension(bitmap, dimension)) return index == 0;
    return GdipImageSelectActiveFrame(bitmap, &dimension, index) == Ok;
}

std::string PropertyValue(GpImage* image, PROPID id, WORD& type) {
    UINT size = 0;
    if (GdipGetPropertyItemSize(image, id, &size) != Ok || size < sizeof(PropertyItem)) return {};
    // PropertyItem points into the same block, just past itself.
    std::vector<unsigned char> block(size);
    auto* item = reinterpret_cast<PropertyItem*>(block.data());
    if (GdipGetPropertyItem(image, id, size, item) != Ok || !item->value) return {};
    const auto* begin = static_cast<const unsigned char*>(item->value);
    // Checks that the value lies inside the block before copying: in a block of 40 bytes with the
    // value at offset 24, a length up to 16 passes.
    if (begin < block.data() || item->length > static_cast<std::size_t>(block.data() + size - begin)) return {};
    type = item->type;
    return std::string(reinterpret_cast<const char*>(begin), item->length);
}

namespace {

bool FindEncoder(const wchar_t* mime, CLSID& clsid) {
    UINT count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0 || size == 0) return false;
    // `size` is more than `count` structures, because the strings they point to, MimeType among
    // them, follow in the same block. The block must therefore outlive the search.
    std::vector<unsigned char> block(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(block.data());
    if (GdipGetImageEncoders(count, size, codecs) != Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, mime) == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

bool SaveToMemory(GpImage* image, const wchar_t* mime, std::string& out) {
    CLSID encoder;
    if (!FindEncoder(mime, encoder)) return false;
    IStream* raw = nullptr;
    // TRUE ties the memory block to the stream, which frees it on its last release, so the bytes
    // are copied out while `stream` is still alive.
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &raw))) return false;
    Stream stream(raw);
    if (GdipSaveImageToStream(image, stream.get(), &encoder, nullptr) != Ok) return false;
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    if (FAILED(::GetHGlobalFromStream(stream.get(), &memory)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return false;
    // The memory block may be larger than what the encoder wrote.
    const SIZE_T size = std::min<SIZE_T>(::GlobalSize(memory), stat.cbSize.QuadPart);
    const void* data = ::GlobalLock(memory);
    if (!data) return false;
    out.assign(static_cast<const char*>(data), size);
    ::GlobalUnlock(memory);
    return true;
}

}  // namespace quillet::win32
