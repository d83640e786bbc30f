#pragma once
// Bounded walks of the trees in which a catalog keeps document-wide entries:
// name trees (named destinations) and number trees (page labels). Every node
// is visited once at most, nesting and the number of entries are limited, so
// a hostile tree can neither loop nor exhaust memory.
#include <cstddef>
#include <functional>

#include "pdf/reader/pdf_document.h"

namespace quillet {

inline constexpr std::size_t kMaxTreeEntries = std::size_t{1} << 20;
inline constexpr int kMaxTreeDepth = 64;

// Calls `entry` with each key (resolved) and value (as it stands, a
// reference staying a reference) of the tree below `root`, in tree order.
// Both stay valid during the call only.
using TreeEntry = std::function<void(const PdfObject& key, const PdfObject& value)>;
void ForEachNameTreeEntry(PdfDocument& document, const PdfObject& root, const TreeEntry& entry);
void ForEachNumberTreeEntry(PdfDocument& document, const PdfObject& root, const TreeEntry& entry);

// The document's catalog, resolved, or null when it has none: the trailer's
// /Root, or else the catalog object found among the document's objects.
const PdfObject* FindCatalogObject(PdfDocument& document);

}  // namespace quillet
