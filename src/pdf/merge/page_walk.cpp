// The page-tree walk: intermediate nodes pass their inheritable attributes
// down, every other dictionary (and a stream typed /Page) is a page.
#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include "pdf/merge/object_copy.h"
#include "pdf/merge/page_collection.h"
#include "pdf/merge/repeated_keys.h"

namespace quillet {
namespace {

// The work one walk may do, in units of one node visit, 16 entries of a node
// looked through or 64 bytes of page dictionary written: at least a million
// (64 MiB of page dictionaries), more for larger files. An honest tree lists
// every node somewhere in the file with at least a few bytes, so it does not
// come near this bound; it stops trees that share subtrees over and over (a
// few objects that would expand to billions of pages).
std::uint64_t WalkBudget(const PdfDocument& document) { return (1u << 20) + document.Bytes().size() / 4; }
constexpr std::size_t kBytesPerUnit = 64;
constexpr std::size_t kEntriesPerUnit = 16;

// Resolves a node or Kids value as the walk does (a Reference and then up to
// nine more), noting the numbers of the objects it went through.
const PdfObject& ResolveValue(PdfDocument& document, const PdfObject& value, std::vector<std::int32_t>& chain) {
    const PdfObject* current = &value;
    for (int hop = 0; hop < 10 && current->kind == PdfObjectKind::Reference; ++hop) {
        chain.push_back(current->refNum);
        current = &document.ResolveObjectRef(current->refNum);
    }
    return *current;
}

// A node with /Kids is an intermediate node unless its /Type says it is a
// page: writers that leave /Type out of a node, or give a wrong one, are
// read as viewers read them. Everything else is a page, also a "Pages" node
// without /Kids.
bool IsIntermediate(const PdfObject& node) {
    if (!FindEntry(node, "Kids")) return false;
    const PdfObject* type = FindEntry(node, "Type");
    return !(type && type->kind == PdfObjectKind::Name && type->text == "Page");
}

// A page written as a stream whose dictionary says /Type /Page: other
// readers take it as a page, so it is one here too (never a node with kids).
bool IsStreamPage(const PdfObject& node) {
    if (node.kind != PdfObjectKind::Stream) return false;
    const PdfObject* type = FindEntry(node, "Type");
    return type && type->kind == PdfObjectKind::Name && type->text == "Page";
}

// The entries that describe a stream's data: a page made from a stream is
// written as a dictionary, without them.
bool IsStreamDataKey(std::string_view key) {
    for (std::string_view data : {"Length", "Filter", "DecodeParms", "F", "FFilter", "FDecodeParms", "DL"})
        if (key == data) return true;
    return false;
}

InheritedAttributes Inherit(const InheritedAttributes& from, const PdfObject& node) {
    InheritedAttributes own = from;
    for (std::size_t i = 0; i < kInheritedKeys.size(); ++i)
        if (const PdfObject* value = FindEntry(node, kInheritedKeys[i])) own[i] = value;
    return own;
}

// Copies the page and everything it refers to; the page is numbered after
// all of that and points at the output page-tree root. Its dictionary is the
// node's entries without "Parent" (the page-tree link, and any further ones
// a damaged page may carry) and with "Type" /Page (put first when the node
// has no "Type", in its place when it has another), then each inherited attribute the
// node does not carry itself, in key order, then "Parent" 2 0 R. It is
// written straight from the source values, without building a copy.
// `sourceNumber` is the page's object number (0 for a direct dictionary):
// references to it, before and after, go to this page. Returns the length of
// the page's dictionary.
std::size_t AddPage(MergeUnit& unit, PdfDocument& document, const PdfObject& node, std::int32_t sourceNumber,
                    const InheritedAttributes& inherited, ObjectNumberMap& map) {
    struct Entry {
        std::string_view key;
        const PdfObject* value;
    };
    std::vector<Entry> entries;
    entries.reserve(node.entries.size() + kInheritedKeys.size());
    // A page is written as one, also when its /Type is missing or wrong.
    static const PdfObject kPageType = MakeName("Page");
    if (!FindEntry(node, "Type")) entries.push_back(Entry{"Type", &kPageType});
    const RepeatedKeys repeated(node.entries);
    for (std::size_t i = 0; i < node.entries.size(); ++i) {
        const DictEntry& entry = node.entries[i];
        if (entry.key == "Parent" || repeated(i)) continue;
        if (node.kind == PdfObjectKind::Stream && IsStreamDataKey(entry.key)) continue;
        const bool page = entry.key != "Type" || (entry.value.kind == PdfObjectKind::Name && entry.value.text == "Page");
        entries.push_back(Entry{entry.key, page ? &entry.value : &kPageType});
    }
    for (std::size_t i = 0; i < kInheritedKeys.size(); ++i)
        if (inherited[i] && !FindEntry(node, kInheritedKeys[i])) entries.push_back(Entry{kInheritedKeys[i], inherited[i]});

    // The page's own annotations refer back to it, whatever its Type says.
    if (sourceNumber > 0) map.try_emplace(sourceNumber, kPageObject);
    for (const Entry& entry : entries) CopyReferencedObjects(unit, document, *entry.value, map);
    UnitObjects& out = unit.objects;
    const std::int32_t number = out.ReserveNumber();
    if (sourceNumber > 0) out.NotePage(sourceNumber, number);
    out.BeginObject();
    std::string& text = out.Text();
    const std::size_t start = text.size();
    text.append("<<");
    for (const Entry& entry : entries) {
        text.push_back('/');
        text.append(entry.key);
        text.push_back(' ');
        SerializeCopiedValue(unit, *entry.value, map);
        text.push_back(' ');
    }
    // The output page-tree root is always object 2, whatever the base.
    text.append("/Parent 2 0 R >>");
    const std::size_t length = text.size() - start;
    out.EndObject();
    unit.pages.push_back(number);
    return length;
}

// An intermediate node whose kids are being walked. Its Kids array and the
// inherited values it passes down live in the document's cache (or in the
// walk's root value); the objects they live in are pinned, so that they stay
// in the cache while the frame exists.
struct NodeFrame {
    const PdfObject* kids = nullptr;
    std::size_t next = 0;
    InheritedAttributes inherited{};
    bool onPath = false;
    std::int32_t number = 0;
    std::vector<std::int32_t> pins;  // the objects the node and its Kids were read from
};

class PageWalk {
public:
    PageWalk(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map)
        : unit_(unit), document_(document), map_(map), budget_(WalkBudget(document)) {}

    bool Run(const PdfObject& root, const InheritedAttributes& inherited) {
        bool result = Enter(root, inherited);
        ReleaseCache();
        while (!stack_.empty()) {
            NodeFrame& top = stack_.back();
            if (top.next >= top.kids->items.size()) {
                Pop();
                continue;
            }
            const PdfObject& kid = top.kids->items[top.next++];
            Enter(kid, top.inherited);  // the deque keeps `top` in place
            ReleaseCache();
        }
        return result;
    }

private:
    void Charge(std::uint64_t units) { budget_ = units < budget_ ? budget_ - units : 0; }

    // Visits one node: a page is added at once, an intermediate node is
    // pushed so that its kids are walked in order.
    bool Enter(const PdfObject& value, const InheritedAttributes& from) {
        if (budget_ == 0) return false;
        Charge(1);
        // A reference back to a node on the current path is a cycle: it contributes nothing.
        bool isReference = value.kind == PdfObjectKind::Reference;
        if (isReference && path_.contains(value.refNum)) return false;
        std::vector<std::int32_t> chain;
        const PdfObject& node = ResolveValue(document_, value, chain);
        const bool streamPage = IsStreamPage(node);
        if (node.kind != PdfObjectKind::Dictionary && !streamPage) return false;
        Charge(node.entries.size() / kEntriesPerUnit);
        if (streamPage || !IsIntermediate(node)) {
            const std::int32_t sourceNumber = chain.empty() ? 0 : chain.back();
            std::size_t written = AddPage(unit_, document_, node, sourceNumber, Inherit(from, node), map_);
            Charge(written / kBytesPerUnit);
            // A page is let go after its first visit; one listed again is
            // read once more and then kept.
            if (isReference && pagesLetGo_.insert(value.refNum).second)
                unit_.written.insert(unit_.written.end(), chain.begin(), chain.end());
            return true;
        }
        // A node is never copied, whatever its /Type: references to it are null.
        if (!chain.empty()) map_.try_emplace(chain.back(), kPageTreeNode);
        const PdfObject& kids = ResolveValue(document_, *FindEntry(node, "Kids"), chain);
        if (kids.kind != PdfObjectKind::Array) return false;
        NodeFrame& frame = stack_.emplace_back();
        frame.kids = &kids;
        frame.inherited = Inherit(from, node);
        frame.pins = std::move(chain);
        for (std::int32_t number : frame.pins) ++pinned_[number];
        if (isReference) {
            frame.onPath = true;
            frame.number = value.refNum;
            path_.insert(value.refNum);
        }
        return true;
    }

    void Pop() {
        NodeFrame& top = stack_.back();
        if (top.onPath) path_.erase(top.number);
        for (std::int32_t number : top.pins)
            if (--pinned_[number] == 0) pinned_.erase(number);
        stack_.pop_back();
    }

    // Drops the objects read or written since the last call from the
    // document's cache, except those a frame still points into. Nothing else
    // of the walk refers to the cache at this point.
    void ReleaseCache() {
        for (std::int32_t number : unit_.written)
            if (!pinned_.contains(number)) document_.ReleaseObject(number);
        unit_.written.clear();
    }

    MergeUnit& unit_;
    PdfDocument& document_;
    ObjectNumberMap& map_;
    std::uint64_t budget_;
    std::deque<NodeFrame> stack_;
    std::unordered_set<std::int32_t> path_;  // object numbers of the intermediate nodes on the path
    std::unordered_map<std::int32_t, int> pinned_;
    std::unordered_set<std::int32_t> pagesLetGo_;
};

}  // namespace

bool WalkPageNode(MergeUnit& unit, PdfDocument& document, const PdfObject& node,
                  InheritedAttributes inherited, ObjectNumberMap& map) {
    PageWalk walk(unit, document, map);
    return walk.Run(node, inherited);
}

}  // namespace quillet
