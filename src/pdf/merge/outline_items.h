#pragma once
// An input's own outline items as the merged file keeps them until it is
// written: for each item its links to the others, and its title and other
// entries already as PDF text in output numbers. Kept as text, an outline
// of many thousand items costs about a hundred bytes an item, not the few
// kilobytes of its values.
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/merge/unit_features.h"

namespace quillet {

struct OutlineItems {
    struct Item {
        // Indices of the linked items, -1 for none; a top-level item's
        // parent is the input's bookmark.
        std::int32_t parent = -1, prev = -1, next = -1, first = -1, last = -1;
        std::int32_t count = 0;  // /Count, written when the item has children
        // Its text in `text`: [start, titleEnd) the title's value,
        // [titleEnd, end) its other entries, each followed by a space.
        std::uint64_t start = 0, titleEnd = 0, end = 0;
    };
    std::vector<Item> items;
    std::string text;
    std::int32_t first = -1, last = -1;  // the top-level items
    std::int32_t visible = 0;            // items shown when the input's bookmark is opened

    bool empty() const { return items.empty(); }
};

// Links and writes the items of `entries`, which come in preorder (each
// item after its parent and its earlier siblings), their references in
// output numbers.
OutlineItems PlaceOutlineItems(const std::vector<OutlineEntry>& entries);

// The body of item `k`, the items numbered from `firstNumber` on and their
// bookmark numbered `bookmarkNumber`.
std::string OutlineItemBody(const OutlineItems& outline, std::size_t k, std::int32_t firstNumber,
                            std::int32_t bookmarkNumber);

}  // namespace quillet
