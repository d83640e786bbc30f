#pragma once
// Walking the marker segments of a JPEG file.
#include <cstdint>
#include <functional>
#include <string_view>

namespace quillet {

// Calls `visit` with the marker code and the payload (the bytes after the
// length field) of each segment from the start-of-image marker up to the
// first scan, in file order. Bytes between segments are skipped; the walk
// ends at the first scan, the end-of-image marker, a length below 2 or the end
// of the file. A segment that runs past the end is visited with an empty
// payload. Nothing is visited when the file does not start with FF D8.
void ForEachJpegSegment(std::string_view jpeg,
                        const std::function<void(std::uint32_t marker, std::string_view payload)>& visit);

// The offset just past the header of the first scan (its SOS segment): the
// bytes before it hold every segment ForEachJpegSegment visits and the frame
// header. 0 when `bytes` end before it, or hold no scan.
std::uint64_t JpegHeadersEnd(std::string_view bytes);

// True when the file's marker structure reaches its end-of-image marker:
// every segment lies inside the file and every scan's entropy-coded data is
// followed by a marker. A file cut short (the usual damage of an interrupted
// copy or download) ends inside a segment or inside the entropy-coded data and
// gives false. Data after the end-of-image marker is allowed. Damage inside
// the entropy-coded data itself is not seen without decoding.
bool JpegReachesEndOfImage(std::string_view jpeg);

}  // namespace quillet
