#pragma once
// GDI+'s flat API as the image stand-ins use it: objects that dispose of
// themselves, a stream over bytes in memory, and saving through an encoder
// into memory.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <string_view>

namespace quillet::win32 {

struct ImageDisposer {
    void operator()(Gdiplus::GpImage* image) const { Gdiplus::DllExports::GdipDisposeImage(image); }
};
struct GraphicsDeleter {
    void operator()(Gdiplus::GpGraphics* graphics) const { Gdiplus::DllExports::GdipDeleteGraphics(graphics); }
};
struct BrushDeleter {
    void operator()(Gdiplus::GpBrush* brush) const { Gdiplus::DllExports::GdipDeleteBrush(brush); }
};
struct ComReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};

using GdipBitmap = std::unique_ptr<Gdiplus::GpBitmap, ImageDisposer>;
using GdipGraphics = std::unique_ptr<Gdiplus::GpGraphics, GraphicsDeleter>;
using GdipBrush = std::unique_ptr<Gdiplus::GpBrush, BrushDeleter>;
using Stream = std::unique_ptr<IStream, ComReleaser>;

// The frame dimensions GDI+ knows: pages of a TIFF, frames in time of a GIF.
inline constexpr GUID kFrameDimensionPage = {
    0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};

// A stream holding a copy of `bytes`; null when memory runs out or there are
// more than 4 GiB of them.
Stream MemoryStream(std::string_view bytes);

// Decodes `bytes` into a bitmap. The bitmap reads from `stream` as long as it
// lives, so the stream must outlive it. Null when GDI+ cannot read them.
GdipBitmap LoadBitmap(std::string_view bytes, Stream& stream);

// The number of frames of the bitmap's first frame dimension (pages for a
// TIFF), at least 1.
unsigned FrameCount(Gdiplus::GpBitmap* bitmap);
// Makes frame `index` of the first frame dimension the active one.
bool SelectFrame(Gdiplus::GpBitmap* bitmap, unsigned index);

// The value of property `id` of the active frame; empty when it has none.
std::string PropertyValue(Gdiplus::GpImage* image, PROPID id, WORD& type);

// Saves the image through the installed encoder whose MIME type is `mime`
// (exact comparison) into a stream in memory and copies the stream out.
bool SaveToMemory(Gdiplus::GpImage* image, const wchar_t* mime, std::string& out);

}  // namespace quillet::win32
