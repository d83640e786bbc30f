#pragma once
// Finds every page of one source document and copies it into the merge: the
// page tree from the trailer's Root with attribute inheritance, then, when
// that yields nothing, the tree again after the reader's rebuild by scanning,
// and last a direct scan for page objects. Failed steps add fixed reason
// fragments to a reason text; each fallback's outcome goes to the merge log.
#include <array>
#include <string>

#include "pdf/merge/merge_unit.h"
#include "pdf/merge/object_copy.h"
#include "pdf/reader/pdf_document.h"

namespace quillet {

// The inheritable page attributes seen on the way down the tree, in the byte
// order of their keys ("CropBox", "MediaBox", "Resources", "Rotate"); each
// points at the value in the nearest node that holds the key, or is null.
inline constexpr std::array<const char*, 4> kInheritedKeys = {"CropBox", "MediaBox", "Resources", "Rotate"};
using InheritedAttributes = std::array<const PdfObject*, 4>;

// True when at least one page of the document was added to unit.pages. The
// lines about the fallbacks go to unit.log, and so does a line for a tree
// that gave fewer pages than it declares; pages found by the scan for page
// objects take their inherited attributes through their /Parent chain. Such
// an input is marked incomplete. `pagesMap`, when given, receives the map
// of the walk that found the pages.
bool CollectDocumentPages(MergeUnit& unit, PdfDocument& document, ObjectNumberMap* pagesMap = nullptr);

// One walk from the catalog. True when the walk of the page-tree root
// completed; the pages found are added to the unit as a side effect.
bool CollectPageTree(MergeUnit& unit, PdfDocument& document, std::u16string& reason);
// The same with the walk's map given.
bool CollectPageTree(MergeUnit& unit, PdfDocument& document, std::u16string& reason, ObjectNumberMap& map);

// Walks one node (a Reference or a direct dictionary) and everything below
// it, adding each page. True when the node was a dictionary and, for an
// intermediate node, its Kids was an array. The values `inherited` points at
// must outlive the call.
bool WalkPageNode(MergeUnit& unit, PdfDocument& document, const PdfObject& node,
                  InheritedAttributes inherited, ObjectNumberMap& map);

}  // namespace quillet
