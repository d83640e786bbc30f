/*
 * Presents one page of a TIFF as a complete file by laying two patched fields over the original
 * bytes, which stay unaltered and must outlive the object. The constructor checks the header and
 * the directory, then works out where both fields lie and encodes them in the file's byte order.
 * Read copies the requested range and lets Apply overwrite whatever part of each patch falls
 * inside it.
 */
#include "platform/image/tiff_single_page.h"

#include <algorithm>
#include <cstring>

#include "platform/image/byte_view.h"

namespace quillet {
namespace {

bool ReadUnsigned(const ByteView& v, std::uint64_t at, int width, bool bigEndian, std::uint64_t& out) {
    if (!v.Has(at, static_cast<std::uint64_t>(width))) return false;
    std::string_view b = v.Sub(at, static_cast<std::uint64_t>(width));
    out = 0;
    // Takes the most significant byte first in either order: little-endian 2A 00 reads b[1], then
    // b[0], and gives 42.
    for (int k = 0; k < width; ++k)
        out = (out << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(bigEndian ? k : width - 1 - k)]);
    return true;
}

void StoreUnsigned(std::uint64_t value, int width, bool bigEndian, char* out) {
    for (int k = 0; k < width; ++k) {
        int shift = 8 * (bigEndian ? width - 1 - k : k);
        out[k] = static_cast<char>((value >> shift) & 0xFF);
    }
}

}  // namespace

TiffSinglePage::TiffSinglePage(std::string_view bytes, std::uint64_t directory) : bytes_(bytes) {
    ByteView v(bytes);
    bool bigEndian;
    if (v.StartsWith(0, "II")) bigEndian = false;
    else if (v.StartsWith(0, "MM")) bigEndian = true;
    else return;
    std::uint64_t magic = 0;
    if (!ReadUnsigned(v, 2, 2, bigEndian, magic)) return;
    // Classic: 16-bit entry count, 12-byte entries, 32-bit offsets.
    // BigTIFF: 64-bit count, 20-byte entries, 64-bit offsets after the header's
    // offset size (8) and a zero.
    const bool big = magic == 43;
    if (magic != 42 && !big) return;
    const int width = big ? 8 : 4;
    const std::uint64_t countWidth = big ? 8 : 2, entryWidth = big ? 20 : 12;
    std::uint64_t entries = 0;
    if (directory < (big ? 16u : 8u) || !ReadUnsigned(v, directory, static_cast<int>(countWidth), bigEndian, entries) ||
        entries == 0 || entries > 0xFFFF)
        return;
    // A classic directory at 8 with 10 entries has its link at 8 + 2 + 120 = 130. The cap on
    // entries keeps the sum from wrapping.
    const std::uint64_t nextAt = directory + countWidth + entries * entryWidth;
    if (!v.Has(nextAt, static_cast<std::uint64_t>(width))) return;
    first_.at = big ? 8 : 4;
    first_.width = next_.width = width;
    StoreUnsigned(directory, width, bigEndian, first_.bytes);
    next_.at = nextAt;  // its bytes stay zero: no page follows
    valid_ = true;
}

void TiffSinglePage::Apply(const Patch& patch, std::uint64_t offset, std::uint64_t count, char* out) const {
    const std::uint64_t from = std::max(offset, patch.at);
    const std::uint64_t to = std::min(offset + count, patch.at + static_cast<std::uint64_t>(patch.width));
    // A patch at 4 to 7 and a read from 6 meet at 6 and 7, so patch bytes 2 and 3 go to out[0] and
    // out[1]. Without overlap the loop does not run.
    for (std::uint64_t p = from; p < to; ++p) out[p - offset] = patch.bytes[p - patch.at];
}

void TiffSinglePage::Read(std::uint64_t offset, std::uint64_t count, char* out) const {
    std::memcpy(out, bytes_.data() + offset, count);
    Apply(first_, offset, count, out);
    Apply(next_, offset, count, out);
}

}  // namespace quillet
