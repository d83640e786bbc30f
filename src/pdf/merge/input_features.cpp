/*
 * Collects an input's document-wide features in two passes: the first indexes destination names
 * and form fields, the second copies what was indexed along with the outline, page labels and
 * layers.
 */
#include "pdf/merge/input_features.h"

#include "pdf/merge/destination_names.h"
#include "pdf/merge/document_trees.h"

namespace quillet {

void IndexInputFeatures(MergeUnit& unit, PdfDocument& document) {
    const PdfObject* catalog = FindCatalogObject(document);
    if (!catalog) return;
    const PdfObject copy = *catalog;  // the walks below may read more objects
    IndexDestinationNames(unit, document, copy);
    IndexFormFields(unit, document, copy);
}

void CopyInputFeatures(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map) {
    const PdfObject* found = FindCatalogObject(document);
    const PdfObject catalog = found ? *found : PdfObject();
    if (found) {
        CopyDestinations(unit, document, map);
        CopyForm(unit, document, map, catalog);
        CopyOutline(unit, document, map, catalog);
        ReadPageLabels(unit, document, catalog);
        CopyLayers(unit, document, map, catalog);
    }
    // Dropped also when no catalog was found; the copies above need the sources, so this comes
    // last.
    unit.sources = {};
}

}  // namespace quillet
