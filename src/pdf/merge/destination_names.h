#pragma once
// The named destinations of one input: read before its pages are copied, so
// that links using them become marks (see DestinationNames), and copied
// after, when the pages they lead to have their numbers.
#include <string>
#include <string_view>

#include "pdf/merge/merge_unit.h"
#include "pdf/merge/object_copy.h"
#include "pdf/reader/pdf_document.h"

namespace quillet {

// A name's bytes with its number-sign escapes decoded (#20 is a space): the
// name as a string.
std::string DecodeName(std::string_view raw);

// The lookup key of a destination given as a Name ('n' + its bytes as read)
// or a String ('s' + its bytes).
std::string DestinationKey(const PdfObject& nameOrString);

// Lists the names of the catalog's /Names /Dests tree, then those of its
// /Dests dictionary, each with its source value.
void IndexDestinationNames(MergeUnit& unit, PdfDocument& document, const PdfObject& catalog);

// Copies the destination of every name listed, in the walk's numbering.
void CopyDestinations(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map);

}  // namespace quillet
