#pragma once
// Finds every page of one source document and copies it into the merge: the
// page tree from the trailer's Root with attribute inheritance, then, when
// that yields nothing, the tree again after the reader's rebuild by scanning,
// and last a direct scan for page objects. Failed steps add fixed reason
// fragments to a reason text; each fallback's outcome goes to the merge log.
#include <string>

#include "pdf/merge/pdf_merger.h"
#include "pdf/reader/pdf_document.h"

namespace quillet {

// True when at least one page of the document was added to merger.kids. The
// lines about the fallbacks go to `log`, the input's own.
bool CollectDocumentPages(PdfMerger& merger, PdfDocument& document, const std::u16string& path,
                          MergeLog& log);

// One walk from the catalog. True when the walk of the page-tree root
// completed; the pages found are added to the merger as a side effect.
bool CollectPageTree(PdfMerger& merger, PdfDocument& document, std::u16string& reason, MergeLog& log);

// Walks one node (a Reference or a direct dictionary) and everything below
// it, adding each page. True when the node was a dictionary and, for an
// intermediate node, its Kids was an array. The values `inherited` points at
// must outlive the call.
bool WalkPageNode(PdfMerger& merger, PdfDocument& document, const PdfObject& node,
                  InheritedAttributes inherited, ObjectNumberMap& map);

}  // namespace quillet
