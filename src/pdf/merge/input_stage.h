#pragma once
// The per-input stage of a merge: one input becomes a self-contained unit.
// Nothing here touches anything but the input's own document and unit, so
// any number of inputs may go through it at once on separate threads.
#include <string>

#include "pdf/merge/merge_unit.h"
#include "pdf/reader/pdf_document.h"

namespace quillet {

// Opens the file, collects its pages and copies everything they need.
// `title` is the bookmark title; an empty one is taken from the file name.
// `spillFolder`: where the unit sets aside data it holds; none keeps them in memory.
MergeUnit BuildMergeUnit(const std::u16string& path, const std::u16string& title, bool debug,
                         const std::u16string& spillFolder = {});

// The same from a document whose Open has already run with `unit.log`, with
// `opened` its result. Writes the skip lines of an input that gives no page.
void CollectMergeUnit(MergeUnit& unit, PdfDocument& document, bool opened);

}  // namespace quillet
