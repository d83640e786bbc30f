#pragma once
// ICC colour profiles embedded in image files.
#include <string>
#include <string_view>

namespace quillet {

// The number of colours (1 grey, 3 RGB, 4 CMYK) of a well-formed profile that
// can describe an image's colours: version 2 or 4, an input, display, output
// or colour space profile, with a size field and tag table that fit the
// bytes. 0 for anything else.
int IccProfileComponents(std::string_view profile);

// The profile carried in a JPEG's APP2 "ICC_PROFILE" segments, its pieces
// joined in sequence order. Empty when there is none, or when a piece is
// missing, repeated or numbered against the others.
std::string ReadJpegIccProfile(std::string_view bytes);

// The profile of a PNG's iCCP chunk, inflated. Empty when there is none, or
// when the chunk's checksum is wrong, its compression method unknown or its
// data does not inflate completely to at most kMaxIccProfileSize bytes.
std::string ReadPngIccProfile(std::string_view bytes);

// Larger profiles are not taken (a JPEG can carry at most 255 pieces of
// 65519 bytes, just under this).
inline constexpr std::size_t kMaxIccProfileSize = 16u << 20;

}  // namespace quillet
