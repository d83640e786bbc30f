#pragma once
// The catalog entries of the merged file's document-wide features, each
// written only when some input has the feature, so that inputs without any
// give the file they gave before: /PageLabels, /Names (the destinations'
// name tree), /AcroForm and /OCProperties.
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/merge/merged_features.h"

namespace quillet {

// Appends the entries to `catalog`. Objects they need (the leaves of a
// large name tree) are appended to `objects` as the text of their bodies,
// numbered from `next` on, which ends as the next free number.
void AppendFeatureEntries(PdfObject& catalog, MergedFeatures& features, std::int32_t& next,
                          std::vector<std::string>& objects);

}  // namespace quillet
