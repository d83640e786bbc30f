#pragma once
// The memory a decoder needs beside the image it makes, read from the file's
// headers before anything is decoded, so that a decode can be held to its
// limit as a whole (image_decoder.h).
//
// Most decoders write their rows straight into the image. Those that keep a
// whole second copy do so in known cases: libwebp decodes a lossless image
// (and the alpha plane of a lossy one) into an ARGB buffer of its own, and an
// animation is composed on a canvas besides; libjpeg keeps the coefficients
// of every block while it reads a progressive or a non-interleaved JPEG; a
// TIFF strip is read and decoded whole, which for a file of one strip is the
// whole image again.
#include <cstdint>
#include <string_view>

namespace quillet {

// `tiffDirectory`: the directory of the TIFF page to be decoded (0: the
// first). 0 for formats that need nothing worth counting, and for bytes
// that are not what they claim (the decoder will refuse them).
std::uint64_t DecoderWorkingBytes(std::string_view bytes, std::uint64_t tiffDirectory = 0);

}  // namespace quillet
