#pragma once
// The interface between the image decoder and the module that holds its Qt
// code. Qt's GUI library pulls in some fifty shared libraries whose loading
// costs every process about 12 ms; the module is therefore loaded only when
// pixels are first needed, and a program that never decodes (a JPEG
// embedded unchanged, an office document, a merge) never loads Qt.
#include <cstddef>
#include <cstdint>

extern "C" {

struct QuilletQtDecoderApi {
    int abiVersion;
    // Decodes image `index` (0 = the first; a page of a multi-page file) of
    // `size` bytes, or the TIFF page whose directory starts at
    // `tiffDirectory` when that is not 0; on success stores an image handle,
    // its size and whether its colours are all grey (1) and returns 1. An
    // image whose pixels, with any copy made of them while they are brought
    // into a form the rows are read from, need more than `allocationLimit`
    // bytes is refused.
    int (*decode)(const char* data, std::size_t size, int index, std::uint64_t tiffDirectory,
                  std::uint64_t allocationLimit, void** image, int* width, int* height, int* grey);
    // Row `y` composited onto white as 8-bit RGB (3 * width bytes).
    void (*whiteRgbRow)(const void* image, int y, std::uint8_t* rgb);
    // The same as 8-bit grey (width bytes); only for grey images.
    void (*whiteGreyRow)(const void* image, int y, std::uint8_t* grey);
    // Gives the memory of the rows above `y` back to the system; they read
    // as undefined afterwards.
    void (*releaseRowsAbove)(void* image, int y);
    void (*release)(void* image);
};

// The one symbol the module exports.
typedef const QuilletQtDecoderApi* (*QuilletQtDecoderEntry)();
}

namespace quillet {
inline constexpr int kQtDecoderAbiVersion = 3;
inline constexpr char kQtDecoderEntryName[] = "quillet_qt_decoder_api";
inline constexpr char kQtDecoderModuleName[] = "libquillet-image-qt.so";
}  // namespace quillet
