/*
 * Walks the 12-byte entries of a TIFF structure's first directory and picks the orientation out of
 * them. The walk settles the byte order from the opening bytes and passes it on with each entry,
 * because the visitor reads the value field itself. The orientation reader is one such visitor.
 */
#include "platform/image/exif_directory.h"

namespace quillet {
namespace {

// An image directory holds far fewer entries; the cap bounds the walk.
constexpr std::uint32_t kMaxDirectoryEntries = 1000;
constexpr std::uint32_t kTagOrientation = 0x0112;
constexpr std::uint32_t kTypeShort = 3;
constexpr std::uint32_t kTypeLong = 4;

}  // namespace

bool ForEachFirstDirectoryEntry(
    std::string_view tiff,
    const std::function<void(const ByteView& v, bool bigEndian, const ExifEntry& entry)>& visit) {
    ByteView v(tiff);
    bool be;
    if (v.StartsWith(0, "II*\0")) {
        be = false;
    } else if (v.StartsWith(0, std::string_view("MM\0*", 4))) {
        be = true;
    } else {
        return false;
    }
    std::uint32_t ifd = 0, count = 0;
    if (!v.U32(4, be, ifd) || !v.U16(ifd, be, count) || count > kMaxDirectoryEntries) return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        ExifEntry e;
        // Entries follow the 2-byte count: with the directory at 8, entry 2 starts at 8 + 2 + 24 =
        // 34.
        e.at = std::uint64_t{ifd} + 2 + 12u * k;
        if (!v.U16(e.at, be, e.tag) || !v.U16(e.at + 2, be, e.type) || !v.U32(e.at + 4, be, e.count) ||
            !v.Has(e.at + 8, 4)) {
            // A cut-off directory keeps the entries already visited and still returns true.
            break;
        }
        visit(v, be, e);
    }
    return true;
}

int ReadExifOrientation(std::string_view tiff) {
    int orientation = 0;
    ForEachFirstDirectoryEntry(tiff, [&](const ByteView& v, bool be, const ExifEntry& e) {
        if (e.tag != kTagOrientation || e.count < 1 || orientation != 0) return;
        std::uint32_t value = 0;
        if (e.type == kTypeShort) {
            v.U16(e.at + 8, be, value);
        } else if (e.type == kTypeLong) {
            v.U32(e.at + 8, be, value);
        } else {
            return;
        }
        // -1 records a value outside 1 to 8, so a later duplicate tag cannot replace it; the
        // return turns it into 0.
        orientation = value >= 1 && value <= 8 ? static_cast<int>(value) : -1;
    });
    return orientation > 0 ? orientation : 0;
}

}  // namespace quillet
