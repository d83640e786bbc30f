#pragma once
// The combine stage of a merge: the units of the inputs, taken in input
// order, become the output objects, the page tree, the outline and the
// document-wide features (names, form, page labels, layers).
#include "pdf/merge/merge_unit.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/reader/merge_log.h"

namespace quillet {

// Appends the unit's log lines to `log`, writes its objects under their
// output numbers and adds its pages; a unit with pages also adds its bookmark
// (with its own outline beneath), its path and its features. The unit's
// objects and features are used up.
void CombineUnit(PdfMerger& merger, MergeUnit& unit, MergeLog& log);

}  // namespace quillet
