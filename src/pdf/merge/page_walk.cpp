// The page-tree walk: intermediate nodes pass their inheritable attributes
// down, every other dictionary is a page.
#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_set>

#include "pdf/merge/object_copy.h"
#include "pdf/merge/page_collection.h"

namespace quillet {
namespace {

// Node visits allowed in one walk. Every node of an honest tree is listed
// somewhere in the file with at least a few bytes, so this bound is never met
// by one; it stops trees that share subtrees over and over (a few objects that
// would expand to billions of pages).
std::uint64_t VisitBudget(const PdfDocument& document) { return 65536 + document.bytes.size() / 4; }

// The node or Kids value itself, or the object it leads to in the document's
// cache, which stays in place for the whole walk.
const PdfObject& ResolveValue(PdfDocument& document, const PdfObject& value) {
    if (value.kind != PdfObjectKind::Reference) return value;
    return document.DereferenceRef(document.ResolveObjectRef(value.refNum), 1);
}

bool IsIntermediate(const PdfObject& node) {
    const PdfObject* type = FindEntry(node, "Type");
    return type && type->kind == PdfObjectKind::Name && type->text == "Pages" && FindEntry(node, "Kids");
}

InheritedAttributes Inherit(const InheritedAttributes& from, const PdfObject& node) {
    InheritedAttributes own = from;
    for (std::size_t i = 0; i < kInheritedKeys.size(); ++i)
        if (const PdfObject* value = FindEntry(node, kInheritedKeys[i])) own[i] = value;
    return own;
}

// Copies the page and everything it refers to; the page is numbered after
// all of that and points at the output page-tree root. Its dictionary is the
// node's entries without "Parent" (the first is the tree link, later ones are
// dropped by the copy like every "Parent"), then each inherited attribute the
// node does not carry itself, in key order, then "Parent" 2 0 R. It is
// written straight from the source values, without building a copy.
void AddPage(PdfMerger& merger, PdfDocument& document, const PdfObject& node,
             const InheritedAttributes& inherited, ObjectNumberMap& map) {
    struct Entry {
        std::string_view key;
        const PdfObject* value;
    };
    std::vector<Entry> entries;
    entries.reserve(node.entries.size() + kInheritedKeys.size());
    for (const DictEntry& entry : node.entries)
        if (entry.key != "Parent") entries.push_back(Entry{entry.key, &entry.value});
    for (std::size_t i = 0; i < kInheritedKeys.size(); ++i)
        if (inherited[i] && !FindEntry(node, kInheritedKeys[i])) entries.push_back(Entry{kInheritedKeys[i], inherited[i]});

    for (const Entry& entry : entries) CopyReferencedObjects(merger, document, *entry.value, map);
    std::int32_t number = merger.objects.ReserveNumber();
    std::string& text = merger.objects.Scratch();
    text.assign("<<");
    for (const Entry& entry : entries) {
        text.push_back('/');
        text.append(entry.key);
        text.push_back(' ');
        SerializeCopiedValue(text, *entry.value, map);
        text.push_back(' ');
    }
    text.append("/Parent 2 0 R >>");
    merger.objects.WriteObject(text);
    merger.kids.push_back(number);
}

// An intermediate node whose kids are being walked. It holds its own copies
// of its Kids array and of its inheritable values, so that nothing of the
// walk points into the document's cache between two pages.
struct NodeFrame {
    PdfObject kids;
    std::size_t next = 0;
    std::array<PdfObject, kInheritedKeys.size()> values;
    InheritedAttributes inherited{};  // into `values` of this frame or of an ancestor
    bool onPath = false;
    std::int32_t number = 0;
};

class PageWalk {
public:
    PageWalk(PdfMerger& merger, PdfDocument& document, ObjectNumberMap& map)
        : merger_(merger), document_(document), map_(map), budget_(VisitBudget(document)) {}

    bool Run(const PdfObject& root, const InheritedAttributes& inherited) {
        bool result = Enter(root, inherited);
        while (!stack_.empty()) {
            NodeFrame& top = stack_.back();
            if (top.next >= top.kids.items.size()) {
                if (top.onPath) path_.erase(top.number);
                stack_.pop_back();
                continue;
            }
            const PdfObject& kid = top.kids.items[top.next++];
            Enter(kid, top.inherited);  // the deque keeps `top` in place
            ReleaseCache();
        }
        ReleaseCache();
        return result;
    }

private:
    // Visits one node: a page is added at once, an intermediate node is
    // pushed so that its kids are walked in order.
    bool Enter(const PdfObject& value, const InheritedAttributes& from) {
        if (budget_ == 0) return false;
        --budget_;
        // A reference back to a node on the current path is a cycle: it contributes nothing.
        bool isReference = value.kind == PdfObjectKind::Reference;
        if (isReference && path_.contains(value.refNum)) return false;
        const PdfObject& node = ResolveValue(document_, value);
        if (node.kind != PdfObjectKind::Dictionary) return false;
        if (isReference) merger_.written.push_back(value.refNum);  // the node is read once per visit
        if (!IsIntermediate(node)) {
            AddPage(merger_, document_, node, Inherit(from, node), map_);
            return true;
        }
        const PdfObject& kids = ResolveValue(document_, *FindEntry(node, "Kids"));
        if (kids.kind != PdfObjectKind::Array) return false;
        NodeFrame& frame = stack_.emplace_back();
        frame.kids = kids;
        frame.inherited = from;
        for (std::size_t i = 0; i < kInheritedKeys.size(); ++i)
            if (const PdfObject* own = FindEntry(node, kInheritedKeys[i])) {
                frame.values[i] = *own;
                frame.inherited[i] = &frame.values[i];
            }
        if (isReference) {
            frame.onPath = true;
            frame.number = value.refNum;
            path_.insert(value.refNum);
        }
        return true;
    }

    // Drops the objects read or written since the last call from the
    // document's cache; the walk holds no reference into it at this point.
    void ReleaseCache() {
        for (std::int32_t number : merger_.written) document_.objectCache.erase(number);
        merger_.written.clear();
    }

    PdfMerger& merger_;
    PdfDocument& document_;
    ObjectNumberMap& map_;
    std::uint64_t budget_;
    std::deque<NodeFrame> stack_;
    std::unordered_set<std::int32_t> path_;  // object numbers of the intermediate nodes on the path
};

}  // namespace

bool WalkPageNode(PdfMerger& merger, PdfDocument& document, const PdfObject& node,
                  InheritedAttributes inherited, ObjectNumberMap& map) {
    PageWalk walk(merger, document, map);
    return walk.Run(node, inherited);
}

}  // namespace quillet
