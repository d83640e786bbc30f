#pragma once
// A multi-page TIFF file seen as the one page whose directory starts at a
// given offset: the header's first-directory offset points there and that
// directory's link to the next one reads as zero. Every other byte is the
// file's own, so the page's image data are found where they are.
//
// A decoder opened on such a view reaches the page at once, without walking
// the directories before it (libtiff's way to page k reads the k directories
// in front of it, which makes the pages of a long file cost the square of
// their number), and sees no pages after it.
#include <cstdint>
#include <string_view>

namespace quillet {

class TiffSinglePage {
public:
    // Invalid() when `bytes` is no TIFF or `directory` no directory inside it.
    TiffSinglePage(std::string_view bytes, std::uint64_t directory);

    bool Valid() const { return valid_; }
    std::uint64_t Size() const { return bytes_.size(); }
    // Copies the view's bytes [offset, offset + count) to `out`; the range
    // must lie inside the file.
    void Read(std::uint64_t offset, std::uint64_t count, char* out) const;

private:
    struct Patch {
        std::uint64_t at = 0;
        int width = 0;  // 4 bytes in a classic TIFF, 8 in a BigTIFF
        char bytes[8] = {};
    };
    void Apply(const Patch& patch, std::uint64_t offset, std::uint64_t count, char* out) const;

    std::string_view bytes_;
    bool valid_ = false;
    Patch first_;  // the header's offset of the first directory
    Patch next_;   // the page directory's offset of the next one
};

}  // namespace quillet
