/*
 * Walks name and number trees with an explicit stack instead of recursion, and finds the catalog
 * that leads to them. A node's own leaf entries are reported first, then its kids from first to
 * last. The visited set, the depth limit and one entry count shared by the whole tree bound the
 * walk.
 */
#include "pdf/merge/document_trees.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillet {
namespace {

// Name and number trees differ only in the key of their leaves' arrays.
void WalkTree(PdfDocument& document, const PdfObject& root, std::string_view leafKey, const TreeEntry& entry) {
    struct Node {
        const PdfObject* node;
        int depth;
    };
    std::vector<Node> stack{{&document.DereferenceRef(root, 1), 0}};
    std::unordered_set<std::int32_t> visited;
    // The root counts as seen, so that a kid referring back to it is not walked again.
    if (root.kind == PdfObjectKind::Reference) visited.insert(root.refNum);
    std::size_t entries = 0;
    while (!stack.empty() && entries < kMaxTreeEntries) {
        const Node current = stack.back();
        stack.pop_back();
        if (current.node->kind != PdfObjectKind::Dictionary) continue;
        if (const PdfObject* leaf = FindEntry(*current.node, leafKey)) {
            const PdfObject& items = document.DereferenceRef(*leaf, 1);
            // Keys and values alternate; a last key without a value is dropped, so five items give
            // two entries.
            if (items.kind == PdfObjectKind::Array)
                for (std::size_t i = 0; i + 1 < items.items.size() && entries < kMaxTreeEntries; i += 2, ++entries)
                    entry(document.DereferenceRef(items.items[i], 1), items.items[i + 1]);
        }
        const PdfObject* kids = FindEntry(*current.node, "Kids");
        // The root has depth 0, so nodes at depth 64 still report their entries but their kids are
        // left out.
        if (!kids || current.depth >= kMaxTreeDepth) continue;
        const PdfObject& array = document.DereferenceRef(*kids, 1);
        if (array.kind != PdfObjectKind::Array) continue;
        // Pushed last to first, so that the first kid is walked first.
        for (auto it = array.items.rbegin(); it != array.items.rend(); ++it) {
            // A kid written directly has no object number, so only references are checked for
            // repeats.
            if (it->kind == PdfObjectKind::Reference && !visited.insert(it->refNum).second) continue;
            stack.push_back(Node{&document.DereferenceRef(*it, 1), current.depth + 1});
        }
    }
}

}  // namespace

void ForEachNameTreeEntry(PdfDocument& document, const PdfObject& root, const TreeEntry& entry) {
    WalkTree(document, root, "Names", entry);
}

void ForEachNumberTreeEntry(PdfDocument& document, const PdfObject& root, const TreeEntry& entry) {
    WalkTree(document, root, "Nums", entry);
}

const PdfObject* FindCatalogObject(PdfDocument& document) {
    const PdfObject* catalog = nullptr;
    // The search among the objects runs only without a /Root entry; a /Root that is no dictionary
    // gives null.
    if (const PdfObject* root = FindEntry(document.Trailer(), "Root"))
        catalog = &document.DereferenceRef(*root, 1);
    else if (const std::int32_t number = document.FindCatalog(); number > 0)
        catalog = &document.ResolveObjectRef(number);
    return catalog && catalog->kind == PdfObjectKind::Dictionary ? catalog : nullptr;
}

}  // namespace quillet
