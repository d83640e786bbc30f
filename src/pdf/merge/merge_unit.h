#pragma once
// What the per-input stage of a merge makes of one input: everything the
// combine stage needs from it, so that the input's file and document can be
// gone by the time it is combined. Units are built independently of each
// other (on any thread, in any order) and combined in input order.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/crypt/permissions.h"
#include "pdf/merge/unit_features.h"
#include "pdf/merge/unit_objects.h"
#include "pdf/reader/merge_log.h"

namespace quillet {

struct MergeUnit {
    enum class Outcome {
        Unreadable,  // the file did not open as a PDF
        NoPages,     // it opened but yielded no page
        Pages,
    };

    Outcome outcome = Outcome::NoPages;
    std::u16string path;
    std::u16string title;  // the input's bookmark title
    MergeLog log;          // the input's own lines, in the order written
    std::u16string skipReason;  // no pages: why, in plain words
    UnitObjects objects;   // copied objects and pages, local numbers from 1
    std::vector<std::int32_t> pages;  // local numbers of the pages, in page order
    UnitFeatures features;  // destinations, form, outline, page labels, layers
    // The input's user permissions when it is encrypted (all bits otherwise);
    // the merged file carries the intersection (see input_permissions.h).
    std::uint32_t permissions = kAllPermissions;
    // The page tree gave fewer pages than it declares, or the pages were
    // found only by the scan for page objects: the input may be incomplete.
    bool incomplete = false;

    // Working list of the page walk: source objects written since it last
    // trimmed the document's cache (see object_copy.h). Empty once built.
    std::vector<std::int32_t> written;
    // What the copy must know about the input before the pages are copied,
    // as the source gives it: the destination of each name (by its index)
    // and each top-level field. Empty once built.
    struct Sources {
        std::vector<PdfObject> destinations;
        std::vector<PdfObject> fields;
        std::unordered_map<std::int32_t, std::int32_t> topFields;  // source number -> index in fields
        // Fields whose /Kids list a field the field tree reaches already: the
        // source number of the field (or of its /Kids array, when that is an
        // object of its own) -> which of the kids stay.
        std::unordered_map<std::int32_t, std::vector<bool>> keptKids;
    } sources;
};

}  // namespace quillet
