#pragma once
// What the per-input stage of a merge makes of one input: everything the
// combine stage needs from it, so that the input's file and document can be
// gone by the time it is combined. Units are built independently of each
// other (on any thread, in any order) and combined in input order.
#include <cstdint>
#include <string>
#include <vector>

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
    UnitObjects objects;   // copied objects and pages, local numbers from 1
    std::vector<std::int32_t> pages;  // local numbers of the pages, in page order

    // Working list of the page walk: source objects written since it last
    // trimmed the document's cache (see object_copy.h). Empty once built.
    std::vector<std::int32_t> written;
};

}  // namespace quillet
