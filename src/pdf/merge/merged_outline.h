#pragma once
// The merged file's outline: one item per input that gave pages, pointing
// at its first page, and beneath it, closed, the input's own items with
// their structure, titles, colours, flags, targets and open or closed state.
#include <cstdint>
#include <vector>

#include "pdf/merge/pdf_merger.h"

namespace quillet {

// The outline's objects, the root numbered `root` and object k numbered
// root + k: the root, the inputs' items (root + 1 …), then the items of the
// inputs' own outlines in preorder, input after input. Empty without
// bookmarks.
std::vector<PdfObject> BuildOutline(const std::vector<Bookmark>& bookmarks, std::int32_t root);

}  // namespace quillet
