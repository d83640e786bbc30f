#pragma once
// Decodes an image file held in memory (JPEG, PNG, BMP, GIF, TIFF and what
// else the system's decoder reads) into pixels.
//
// On Linux the Qt code lives in a module loaded on first use
// (qt_decoder_api.h); it needs no Qt application object. On Windows GDI+
// decodes (win32/image/). Works on any thread. One image of the file is
// decoded at a time (a page of a multi-page TIFF; only the first frame of an
// animation), and no orientation metadata is applied. Images whose decoding
// would need more than DecodeAllocationLimit() bytes (the pixels, what the
// decoder keeps beside them, and any copy made to read their rows) are
// refused before anything large is allocated.
#include <cstdint>
#include <memory>
#include <string_view>

namespace quillet {

class DecodedImage {
public:
    DecodedImage();
    ~DecodedImage();
    DecodedImage(DecodedImage&&) noexcept;
    DecodedImage& operator=(DecodedImage&&) noexcept;

    bool IsNull() const;
    int Width() const;
    int Height() const;
    // True for a grey source: 8- or 16-bit grey, a palette (1-bit images
    // included) whose colours are all grey, or any image whose pixels,
    // composited onto white, are all grey.
    bool IsGrey() const;

    // Writes row `y` (0 = top) composited onto opaque white as 8-bit RGB,
    // 3 * Width() bytes.
    void WhiteRgbRow(int y, std::uint8_t* rgb) const;
    // The same as 8-bit grey, Width() bytes; only for a grey image.
    void WhiteGreyRow(int y, std::uint8_t* grey) const;

    // Gives the memory of the rows above `y` back to the system: they are
    // not read again. A reader that goes through the rows once, top to
    // bottom, lets what it makes of them grow in the memory they held.
    void ReleaseRowsAbove(int y);

    // Frees the pixels.
    void Reset();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    friend bool DecodeImage(std::string_view, DecodedImage&, int, std::uint64_t);
};

// Decodes image `index` of `bytes` (0 the first; for a TIFF the index of the
// page's directory); the format is recognised from the content, never from a
// file name. False (and a null image) when the bytes cannot be decoded or
// hold no such image. `bytes` must stay alive only during the call.
// `tiffDirectory`, a TIFF page's directory offset when known
// (ImagePageInfo), lets the decoder go to the page at once, so that the
// pages of a long file cost each the same; on Windows it is not needed.
bool DecodeImage(std::string_view bytes, DecodedImage& image, int index = 0, std::uint64_t tiffDirectory = 0);

// False when the decoder module cannot be found or loaded.
bool ImageDecoderAvailable();

// The most memory one decode may take, in bytes.
std::uint64_t DecodeAllocationLimit();

}  // namespace quillet
