#pragma once
// The working record of one merge's combine stage: the output objects, the
// page tree and the outline, gathered from the inputs' units in input order.
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/merge/output_objects.h"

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
    std::vector<Bookmark> bookmarks;
    std::vector<std::u16string> mergedFiles;
};

}  // namespace quillet
