/*
 * Extracts embedded colour profiles from JPEG and PNG data and checks whether a profile is usable.
 * The JPEG reader collects numbered pieces in a table and joins them after the walk, while the PNG
 * reader inflates a single chunk under a size limit. Neither reader looks inside the profile it
 * returns; that check is separate and yields the number of colours, or 0 to reject.
 */
#include "platform/image/icc_profile.h"

#include <zlib.h>

#include <cstdint>
#include <new>
#include <vector>

#include "platform/image/byte_view.h"
#include "platform/image/jpeg_segments.h"
#include "platform/image/png_chunks.h"

namespace quillet {
namespace {

constexpr std::uint64_t kHeaderSize = 128;

bool Is(const ByteView& v, std::uint64_t at, std::string_view text) { return v.StartsWith(at, text); }

// Inflates a whole zlib stream of at most `limit` bytes; false when it is
// damaged, incomplete, followed by more data or larger than `limit`.
bool InflateAll(std::string_view zlibData, std::size_t limit, std::string& out) {
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlibData.data()));
    z.avail_in = static_cast<uInt>(zlibData.size());
    char buffer[16384];
    int status = Z_OK;
    // Growing the output can throw, and catching that here lets inflateEnd still free zlib's
    // state.
    try {
        while (status == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) break;
            std::size_t got = sizeof buffer - z.avail_out;
            // Tested before appending, so the output never grows past the limit however far the
            // stream would expand.
            if (out.size() + got > limit) {
                status = Z_DATA_ERROR;
                break;
            }
            out.append(buffer, got);
            if (status == Z_OK && got == 0 && z.avail_in == 0) break;  // input ends before the stream
        }
    } catch (const std::bad_alloc&) {
        status = Z_MEM_ERROR;
    }
    bool complete = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!complete) out.clear();
    return complete;
}

}  // namespace

int IccProfileComponents(std::string_view profile) {
    ByteView v(profile);
    std::uint32_t declared = 0, tags = 0;
    // From here on the 128-byte header and the tag count are known to lie inside the data, so the
    // fixed-offset reads below need no check of their own. Bytes after the declared size are
    // tolerated.
    if (!v.U32BE(0, declared) || declared < kHeaderSize + 4 || declared > v.size()) return 0;
    if (!Is(v, 36, "acsp")) return 0;
    std::uint32_t major = 0;
    v.U8(8, major);
    if (major != 2 && major != 4) return 0;
    if (!Is(v, 12, "scnr") && !Is(v, 12, "mntr") && !Is(v, 12, "prtr") && !Is(v, 12, "spac")) return 0;
    v.U32BE(kHeaderSize, tags);
    // Each table entry takes 12 bytes after the 4-byte count: a declared size of 156 leaves 156 -
    // 128 - 4 = 24 bytes, so at most 2 tags. The subtraction cannot wrap because the declared size
    // is at least 132.
    if (tags == 0 || std::uint64_t{tags} * 12 > declared - kHeaderSize - 4) return 0;
    for (std::uint32_t k = 0; k < tags; ++k) {
        std::uint32_t offset = 0, size = 0;
        const std::uint64_t entry = kHeaderSize + 4 + 12u * k;
        v.U32BE(entry + 4, offset);
        v.U32BE(entry + 8, size);
        // The sum is taken in 64 bits, as a large offset plus a large size could wrap in 32 and
        // appear to fit.
        if (offset < kHeaderSize || std::uint64_t{offset} + size > declared) return 0;
    }
    if (Is(v, 16, "GRAY")) return 1;
    if (Is(v, 16, "RGB ")) return 3;
    if (Is(v, 16, "CMYK")) return 4;
    return 0;
}

std::string ReadJpegIccProfile(std::string_view bytes) {
    constexpr std::string_view kName("ICC_PROFILE\0", 12);
    std::vector<std::string_view> pieces;
    bool consistent = true;
    ForEachJpegSegment(bytes, [&](std::uint32_t marker, std::string_view payload) {
        if (marker != 0xE2 || payload.substr(0, kName.size()) != kName) return;
        if (payload.size() < kName.size() + 2) {
            consistent = false;
            return;
        }
        const auto sequence = static_cast<unsigned char>(payload[kName.size()]);
        const auto count = static_cast<unsigned char>(payload[kName.size() + 1]);
        // The first piece fixes how many are expected, and later pieces must repeat the same
        // count.
        if (pieces.empty()) pieces.resize(count);
        // Sequence numbers start at 1, so piece 1 of 3 goes into slot 0. A filled slot means the
        // number was repeated.
        if (count == 0 || count != pieces.size() || sequence == 0 || sequence > count ||
            !pieces[sequence - 1].empty()) {
            consistent = false;
            return;
        }
        pieces[sequence - 1] = payload.substr(kName.size() + 2);
    });
    std::string profile;
    for (std::string_view piece : pieces) {
        // An empty slot is a piece that never arrived or carried no data; either way the profile
        // is incomplete.
        if (piece.empty()) return {};
        profile.append(piece);
    }
    return consistent ? profile : std::string();
}

// iCCP: a name of 1 to 79 bytes, a zero byte, the compression method (0,
// zlib) and the compressed profile.
std::string ReadPngIccProfile(std::string_view bytes) {
    std::string profile;
    bool seen = false;
    ForEachPngChunk(bytes, [&](std::string_view type, std::string_view data, bool checksumRight) {
        if (type != "iCCP" || seen) return;
        // Set before the checks, so a damaged first chunk is not replaced by a later one.
        seen = true;
        std::size_t nameEnd = data.find('\0');
        // With a 3-byte name the zero is at 3, the method at 4 and the stream at 5. The size test
        // must come before the method byte is read.
        if (!checksumRight || nameEnd == std::string_view::npos || nameEnd == 0 || nameEnd > 79 ||
            nameEnd + 2 > data.size() || data[nameEnd + 1] != 0) {
            return;
        }
        // The result can be ignored because a failed inflate leaves the profile empty.
        InflateAll(data.substr(nameEnd + 2), kMaxIccProfileSize, profile);
    });
    return profile;
}

}  // namespace quillet
