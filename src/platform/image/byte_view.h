#pragma once
// A bounds-checked view of untrusted bytes (image headers and chunks).
//
// Every read names an offset; a read that would pass the end fails instead of
// touching memory outside the view. Offsets are 64-bit so that additions of
// untrusted lengths cannot wrap.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillet {

class ByteView {
public:
    ByteView() = default;
    explicit ByteView(std::string_view bytes) : bytes_(bytes) {}

    std::uint64_t size() const { return bytes_.size(); }
    // True when `count` bytes starting at `offset` lie inside the view.
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    // The bytes [offset, offset + count), or an empty view when out of range.
    std::string_view Sub(std::uint64_t offset, std::uint64_t count) const {
        return Has(offset, count) ? bytes_.substr(offset, count) : std::string_view();
    }
    bool StartsWith(std::uint64_t offset, std::string_view prefix) const {
        return Has(offset, prefix.size()) && bytes_.substr(offset, prefix.size()) == prefix;
    }

    bool U8(std::uint64_t offset, std::uint32_t& out) const { return Read(offset, 1, false, out); }
    bool U16BE(std::uint64_t offset, std::uint32_t& out) const { return Read(offset, 2, true, out); }
    bool U32BE(std::uint64_t offset, std::uint32_t& out) const { return Read(offset, 4, true, out); }
    bool U16LE(std::uint64_t offset, std::uint32_t& out) const { return Read(offset, 2, false, out); }
    bool U32LE(std::uint64_t offset, std::uint32_t& out) const { return Read(offset, 4, false, out); }
    // 16 or 32 bits in the byte order given (TIFF and EXIF carry their own).
    bool U16(std::uint64_t offset, bool bigEndian, std::uint32_t& out) const {
        return Read(offset, 2, bigEndian, out);
    }
    bool U32(std::uint64_t offset, bool bigEndian, std::uint32_t& out) const {
        return Read(offset, 4, bigEndian, out);
    }

private:
    bool Read(std::uint64_t offset, int width, bool bigEndian, std::uint32_t& out) const {
        if (!Has(offset, static_cast<std::uint64_t>(width))) return false;
        std::uint32_t v = 0;
        for (int k = 0; k < width; ++k) {
            std::uint32_t b = static_cast<unsigned char>(bytes_[offset + (bigEndian ? k : width - 1 - k)]);
            v = (v << 8) | b;
        }
        out = v;
        return true;
    }

    std::string_view bytes_;
};

}  // namespace quillet
