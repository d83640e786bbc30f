/*
 * Turns a preorder list of outline entries into items linked by index plus one shared text, from
 * which the body of a single item is put together on request. PlaceOutlineItems links and
 * serializes in a forward pass and counts in a backward one; OutlineItemBody then only adds a base
 * number to the indices. The items' object numbers can therefore be chosen after the entries are
 * gone.
 */
#include "pdf/merge/outline_items.h"

#include "pdf/merge/serialize_value.h"
#include "pdf/syntax/pdf_syntax.h"

namespace quillet {
namespace {

void AppendEntry(std::string& text, const char* key, const PdfObject& value) {
    // A null value leaves out the key too, which means the same in a PDF dictionary.
    if (value.kind == PdfObjectKind::Null) return;
    text.push_back('/');
    text.append(key);
    text.push_back(' ');
    SerializeValue(text, value);
    text.push_back(' ');
}

void AppendLink(std::string& body, const char* key, std::int32_t number) {
    body.push_back('/');
    body.append(key);
    body.push_back(' ');
    AppendReference(body, number, 0);
    body.push_back(' ');
}

}  // namespace

OutlineItems PlaceOutlineItems(const std::vector<OutlineEntry>& entries) {
    OutlineItems outline;
    const std::size_t m = entries.size();
    outline.items.resize(m);
    std::vector<std::int32_t> visible(m, 0);  // descendants shown when the item is open
    for (std::size_t k = 0; k < m; ++k) {
        OutlineItems::Item& item = outline.items[k];
        const auto index = static_cast<std::int32_t>(k);
        item.parent = entries[k].parent;
        // These references into outline.items stay valid because it got its full size before the
        // loop. Until it is updated below, `last` is the previous sibling.
        std::int32_t& first = item.parent < 0 ? outline.first : outline.items[static_cast<std::size_t>(item.parent)].first;
        std::int32_t& last = item.parent < 0 ? outline.last : outline.items[static_cast<std::size_t>(item.parent)].last;
        if (last >= 0) {
            outline.items[static_cast<std::size_t>(last)].next = index;
            item.prev = last;
        } else {
            first = index;
        }
        last = index;

        item.start = outline.text.size();
        SerializeValue(outline.text, entries[k].title);
        item.titleEnd = outline.text.size();
        AppendEntry(outline.text, "Dest", entries[k].destination);
        AppendEntry(outline.text, "A", entries[k].action);
        AppendEntry(outline.text, "C", entries[k].colour);
        AppendEntry(outline.text, "F", entries[k].flags);
        item.end = outline.text.size();
    }
    // Children come after their parent, so a backward pass sums them up.
    for (std::size_t k = m; k-- > 0;) {
        // Say A is open and holds B (closed, with child C) and D. D adds 1 to A, C adds 1 to B, B
        // adds only itself, so A reaches 2 and adds 3 to the outline's total. The counts are 2 for
        // A and -1 for B.
        const std::int32_t shown = 1 + (entries[k].open ? visible[k] : 0);
        const std::int32_t parent = entries[k].parent;
        if (parent < 0)
            outline.visible += shown;
        else
            visible[static_cast<std::size_t>(parent)] += shown;
        if (outline.items[k].first >= 0) outline.items[k].count = entries[k].open ? visible[k] : -visible[k];
    }
    outline.text.shrink_to_fit();
    return outline;
}

std::string OutlineItemBody(const OutlineItems& outline, std::size_t k, std::int32_t firstNumber,
                            std::int32_t bookmarkNumber) {
    const OutlineItems::Item& item = outline.items[k];
    const std::string_view text(outline.text);
    std::string body = "<</Title ";
    body.append(text.substr(item.start, item.titleEnd - item.start));
    body.push_back(' ');
    // With firstNumber 20, a child of item 1 gets /Parent 21 0 R.
    AppendLink(body, "Parent", item.parent < 0 ? bookmarkNumber : firstNumber + item.parent);
    if (item.prev >= 0) AppendLink(body, "Prev", firstNumber + item.prev);
    if (item.next >= 0) AppendLink(body, "Next", firstNumber + item.next);
    if (item.first >= 0) {
        AppendLink(body, "First", firstNumber + item.first);
        AppendLink(body, "Last", firstNumber + item.last);
        body.append("/Count ");
        SerializeNumber(body, item.count);
        body.push_back(' ');
    }
    body.append(text.substr(item.titleEnd, item.end - item.titleEnd));
    body.append(">>");
    return body;
}

}  // namespace quillet
