#pragma once
// The merged file's outline: one item per input that gave pages, pointing
// at its first page, and beneath it, closed, the input's own items with
// their structure, titles, colours, flags, targets and open or closed state.
#include <cstdint>
#include <vector>

#include "pdf/merge/pdf_merger.h"

namespace quillet {

struct OutlineObjects {
    // The root, numbered `root`, then the inputs' items (root + 1 …).
    std::vector<PdfObject> objects;
    // Then the items of the inputs' own outlines, input after input: the
    // number of each input's first one, and how many there are in all.
    std::vector<std::int32_t> nestedStart;
    std::int32_t nestedCount = 0;
};

// Empty without bookmarks.
OutlineObjects BuildOutline(const std::vector<Bookmark>& bookmarks, std::int32_t root);

}  // namespace quillet
