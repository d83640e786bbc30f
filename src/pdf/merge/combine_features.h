#pragma once
// The combine stage's part for what an input brings besides its pages: its
// names become unique in the output (a name or top-level field name an
// earlier input uses is renamed in the later one, and so are the references
// to it), and its destinations, form, outline, page labels and layers join
// the merged file's.
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/merge/merged_features.h"
#include "pdf/merge/unit_features.h"
#include "pdf/merge/unit_objects.h"

namespace quillet {

// The output names of one input's destinations and top-level fields, and
// the texts of its marks.
struct UnitNames {
    std::vector<std::string> destinations;  // by index, the output name
    MarkTexts texts;
};

// Names the input's destinations and fields. With `contributes` (the input
// gives pages) the names are taken, so later inputs avoid them, and the
// input's form defaults join the output's first.
UnitNames NameUnitFeatures(MergedFeatures& merged, UnitFeatures& features, bool contributes);

// Adds the input's destinations, fields, page labels and layers, with its
// objects at `base` + local number and its pages from output index
// `firstPage` on. The unit's features are used up.
void JoinUnitFeatures(MergedFeatures& merged, UnitFeatures& features, const UnitNames& names, std::int32_t base,
                      std::int32_t firstPage, std::int32_t pageCount);

// The input's outline in output numbers, destination names as the output
// calls them.
std::vector<OutlineEntry> MergedOutline(UnitFeatures& features, const UnitNames& names, std::int32_t base);

// A top-level field name as text, so that the same name in two encodings
// counts as one: UTF-16 with its byte order mark, otherwise each byte as a
// character.
std::u16string FieldNameText(const std::string& name);

// `name` followed by "+" and the number, in the name's own encoding.
std::string NumberedName(const std::string& name, int number);

// Adds the base to every reference in `value`.
void ShiftReferences(PdfObject& value, std::int32_t base);

}  // namespace quillet
