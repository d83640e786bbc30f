#pragma once
// The combine stage of a merge: the units of the inputs, taken in input
// order, become the output objects, the page tree and the outline.
#include "pdf/merge/merge_unit.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/reader/merge_log.h"

namespace quillet {

// Appends the unit's log lines to `log`, writes its objects under their
// output numbers and adds its pages; a unit with pages also adds its bookmark
// and its path. The unit's objects are used up.
void CombineUnit(PdfMerger& merger, MergeUnit& unit, MergeLog& log);

}  // namespace quillet
