#pragma once
// The working record of one merge's combine stage: the output objects, the
// page tree, the outline and the document-wide features, gathered from the
// inputs' units in input order.
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/crypt/permissions.h"
#include "pdf/merge/merge_pdfs.h"
#include "pdf/merge/merged_features.h"
#include "pdf/merge/outline_items.h"
#include "pdf/merge/output_objects.h"
#include "pdf/merge/unit_features.h"

namespace quillet {

struct Bookmark {
    std::u16string title;
    std::int32_t pageObjectNumber = 0;  // output number of the input's first page
    // The input's own outline, in output numbers, beneath this bookmark.
    OutlineItems items;
};

struct PdfMerger {
    // Output objects 3, 4, …: copied objects and pages, written as they become final.
    OutputObjects objects;
    // The output object number of every page, in merged page order.
    std::vector<std::int32_t> kids;
    std::vector<Bookmark> bookmarks;
    std::vector<std::u16string> mergedFiles;
    // Inputs whose pages may be incomplete (see MergeUnit::incomplete).
    std::vector<std::u16string> incompleteFiles;
    std::vector<SkippedInput> skippedFiles;
    MergedFeatures features;
    // The intersection of the merged inputs' user permissions: when it
    // withholds any, the merged file is encrypted (see encrypted_output.h).
    std::uint32_t permissions = kAllPermissions;
};

}  // namespace quillet
