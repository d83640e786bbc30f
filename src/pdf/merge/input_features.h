#pragma once
// What an input brings besides its pages: named destinations, its form, its
// own bookmarks, page labels and layers, read from its catalog into the
// unit's features (unit_features.h).
#include "pdf/merge/merge_unit.h"
#include "pdf/merge/object_copy.h"
#include "pdf/reader/pdf_document.h"

namespace quillet {

// Before the pages are copied: the names links may use and the top-level
// form fields, which the copy writes as marks.
void IndexInputFeatures(MergeUnit& unit, PdfDocument& document);

// After: everything else, copied with `map`, the numbering of the walk that
// gave the pages, so that what the pages already use is not copied again.
void CopyInputFeatures(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map);

// The parts, each from the catalog.
void IndexFormFields(MergeUnit& unit, PdfDocument& document, const PdfObject& catalog);
void CopyForm(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map, const PdfObject& catalog);
void CopyOutline(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map, const PdfObject& catalog);
void ReadPageLabels(MergeUnit& unit, PdfDocument& document, const PdfObject& catalog);
void CopyLayers(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map, const PdfObject& catalog);

}  // namespace quillet
