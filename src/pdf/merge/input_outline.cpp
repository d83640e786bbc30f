// An input's own outline: its items in preorder with their titles, targets,
// colours, flags and open or closed state. Items are linked by /First and
// /Next; each is taken once, at most kMaxOutlineItems of them and nested at
// most kMaxOutlineDepth deep, so that a damaged outline cannot loop.
#include <unordered_set>

#include "pdf/merge/input_features.h"

namespace quillet {
namespace {

constexpr std::size_t kMaxOutlineItems = std::size_t{1} << 16;
constexpr int kMaxOutlineDepth = 64;

PdfObject TextString(PdfDocument& document, const PdfObject* value) {
    PdfObject text;
    text.kind = PdfObjectKind::String;
    if (value) {
        const PdfObject& resolved = document.DereferenceRef(*value, 1);
        if (resolved.kind == PdfObjectKind::String) text.text = resolved.text;
    }
    return text;
}

}  // namespace

void CopyOutline(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map, const PdfObject& catalog) {
    const PdfObject* outlines = FindEntry(catalog, "Outlines");
    if (!outlines) return;
    const PdfObject root = document.Dereference(*outlines, 1);
    const PdfObject* first = root.kind == PdfObjectKind::Dictionary ? FindEntry(root, "First") : nullptr;
    if (!first) return;

    struct Pending {
        PdfObject item;  // a reference to the item, or the item itself
        std::int32_t parent;
        int depth;
    };
    std::vector<Pending> stack{{*first, -1, 0}};
    std::unordered_set<std::int32_t> visited;
    std::vector<OutlineEntry>& entries = unit.features.outline;
    while (!stack.empty() && entries.size() < kMaxOutlineItems) {
        Pending pending = std::move(stack.back());
        stack.pop_back();
        if (pending.item.kind == PdfObjectKind::Reference && !visited.insert(pending.item.refNum).second) continue;
        const PdfObject item = document.Dereference(pending.item, 1);
        if (item.kind != PdfObjectKind::Dictionary) continue;

        OutlineEntry entry;
        entry.parent = pending.parent;
        entry.title = TextString(document, FindEntry(item, "Title"));
        if (const PdfObject* dest = FindEntry(item, "Dest")) entry.destination = CopyValue(unit, document, *dest, map);
        if (const PdfObject* action = FindEntry(item, "A")) entry.action = CopyValue(unit, document, *action, map);
        if (const PdfObject* colour = FindEntry(item, "C"))
            entry.colour = CopyValue(unit, document, document.Dereference(*colour, 1), map);
        if (const PdfObject* flags = FindEntry(item, "F")) {
            const PdfObject& value = document.DereferenceRef(*flags, 1);
            if (value.kind == PdfObjectKind::Number) entry.flags = value;
        }
        if (const PdfObject* count = FindEntry(item, "Count")) {
            const PdfObject& value = document.DereferenceRef(*count, 1);
            entry.open = value.kind == PdfObjectKind::Number && value.number > 0;
        }
        const auto index = static_cast<std::int32_t>(entries.size());
        entries.push_back(std::move(entry));

        // Preorder: the children come before the next sibling.
        if (const PdfObject* next = FindEntry(item, "Next")) stack.push_back(Pending{*next, pending.parent, pending.depth});
        if (const PdfObject* child = FindEntry(item, "First"); child && pending.depth + 1 < kMaxOutlineDepth)
            stack.push_back(Pending{*child, index, pending.depth + 1});
    }
}

}  // namespace quillet
