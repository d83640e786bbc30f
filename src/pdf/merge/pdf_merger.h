#pragma once
// The working record of one merge and the maps its page walks use.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/merge/output_objects.h"
#include "pdf/reader/pdf_object.h"

namespace quillet {

struct Bookmark {
    std::u16string title;
    std::int32_t pageObjectNumber = 0;  // output number of the input's first page
};

struct PdfMerger {
    // Output objects 3, 4, …: copied objects and pages, written as they become final.
    OutputObjects objects;
    // The output object number of every page, in merged page order.
    std::vector<std::int32_t> kids;
    // Source objects written since the page walk last let go of the
    // document's cache; they are dropped from it then (see object_copy.h).
    std::vector<std::int32_t> written;
    std::vector<Bookmark> bookmarks;
    std::vector<std::u16string> mergedFiles;
};

// Source object number -> output object number, one per page-tree walk of one
// document: what makes an object that several pages share appear once.
using ObjectNumberMap = std::unordered_map<std::int32_t, std::int32_t>;

// The inheritable page attributes seen on the way down the tree, in the byte
// order of their keys ("CropBox", "MediaBox", "Resources", "Rotate"); each
// points at the value in the nearest node that holds the key, or is null.
inline constexpr std::array<const char*, 4> kInheritedKeys = {"CropBox", "MediaBox", "Resources", "Rotate"};
using InheritedAttributes = std::array<const PdfObject*, 4>;

}  // namespace quillet
