#include "pdf/merge/merged_outline.h"

#include "pdf/merge/made_values.h"

namespace quillet {
namespace {

// "Title" as UTF-16 big-endian with its byte order mark.
PdfObject TitleString(const std::u16string& title) {
    PdfObject text;
    text.kind = PdfObjectKind::String;
    text.text.reserve(2 + 2 * title.size());
    text.text += "\xFE\xFF";
    for (char16_t unit : title) {
        text.text.push_back(static_cast<char>(unit >> 8));
        text.text.push_back(static_cast<char>(unit & 0xFF));
    }
    return text;
}

// An input's own items placed under its bookmark: their numbers and links.
struct PlacedItems {
    std::vector<std::int32_t> numbers;
    std::vector<std::int32_t> prev, next, first, last;  // item numbers, 0 for none
    std::vector<std::int32_t> visible;  // descendants shown when the item is open
    std::int32_t topFirst = 0, topLast = 0, topVisible = 0;
};

PlacedItems Place(const std::vector<OutlineEntry>& items, std::int32_t& nextNumber) {
    const std::size_t m = items.size();
    PlacedItems placed;
    placed.numbers.resize(m);
    placed.prev.assign(m, 0);
    placed.next.assign(m, 0);
    placed.first.assign(m, 0);
    placed.last.assign(m, 0);
    placed.visible.assign(m, 0);
    for (std::size_t k = 0; k < m; ++k) placed.numbers[k] = nextNumber++;
    // Preorder: an item's parent comes before it, its earlier siblings too.
    for (std::size_t k = 0; k < m; ++k) {
        const std::int32_t parent = items[k].parent;
        std::int32_t& first = parent < 0 ? placed.topFirst : placed.first[static_cast<std::size_t>(parent)];
        std::int32_t& last = parent < 0 ? placed.topLast : placed.last[static_cast<std::size_t>(parent)];
        if (last != 0) {
            const std::size_t previous = static_cast<std::size_t>(last - placed.numbers[0]);
            placed.next[previous] = placed.numbers[k];
            placed.prev[k] = last;
        } else {
            first = placed.numbers[k];
        }
        last = placed.numbers[k];
    }
    // Children come after their parent, so a backward pass sums them up.
    for (std::size_t k = m; k-- > 0;) {
        const std::int32_t shown = 1 + (items[k].open ? placed.visible[k] : 0);
        const std::int32_t parent = items[k].parent;
        if (parent < 0)
            placed.topVisible += shown;
        else
            placed.visible[static_cast<std::size_t>(parent)] += shown;
    }
    return placed;
}

PdfObject InputItem(const OutlineEntry& entry, std::size_t k, const PlacedItems& placed, std::int32_t top) {
    PdfObject item = MakeDictionary({{"Title", entry.title}});
    const std::int32_t parent = entry.parent < 0 ? top : placed.numbers[static_cast<std::size_t>(entry.parent)];
    item.entries.push_back(DictEntry{"Parent", MakeReference(parent)});
    if (placed.prev[k]) item.entries.push_back(DictEntry{"Prev", MakeReference(placed.prev[k])});
    if (placed.next[k]) item.entries.push_back(DictEntry{"Next", MakeReference(placed.next[k])});
    if (placed.first[k]) {
        item.entries.push_back(DictEntry{"First", MakeReference(placed.first[k])});
        item.entries.push_back(DictEntry{"Last", MakeReference(placed.last[k])});
        const double count = placed.visible[k];
        item.entries.push_back(DictEntry{"Count", MakeNumber(entry.open ? count : -count)});
    }
    if (entry.destination.kind != PdfObjectKind::Null) item.entries.push_back(DictEntry{"Dest", entry.destination});
    if (entry.action.kind != PdfObjectKind::Null) item.entries.push_back(DictEntry{"A", entry.action});
    if (entry.colour.kind != PdfObjectKind::Null) item.entries.push_back(DictEntry{"C", entry.colour});
    if (entry.flags.kind != PdfObjectKind::Null) item.entries.push_back(DictEntry{"F", entry.flags});
    return item;
}

}  // namespace

std::vector<PdfObject> BuildOutline(const std::vector<Bookmark>& bookmarks, std::int32_t root) {
    std::vector<PdfObject> objects;
    const std::size_t b = bookmarks.size();
    if (b == 0) return objects;
    const auto count = static_cast<std::int32_t>(b);
    objects.push_back(MakeDictionary({{"Type", MakeName("Outlines")},
                                  {"First", MakeReference(root + 1)},
                                  {"Last", MakeReference(root + count)},
                                  {"Count", MakeNumber(static_cast<double>(b))}}));
    std::int32_t nextNumber = root + 1 + count;
    std::vector<PdfObject> nested;
    for (std::size_t j = 0; j < b; ++j) {
        const Bookmark& bookmark = bookmarks[j];
        const std::int32_t number = root + 1 + static_cast<std::int32_t>(j);
        PdfObject item = MakeDictionary({{"Title", TitleString(bookmark.title)}, {"Parent", MakeReference(root)}});
        if (j > 0) item.entries.push_back(DictEntry{"Prev", MakeReference(number - 1)});
        if (j + 1 < b) item.entries.push_back(DictEntry{"Next", MakeReference(number + 1)});
        PdfObject dest;
        dest.kind = PdfObjectKind::Array;
        dest.items.push_back(MakeReference(bookmark.pageObjectNumber));
        dest.items.push_back(MakeName("Fit"));
        item.entries.push_back(DictEntry{"Dest", std::move(dest)});
        if (!bookmark.items.empty()) {
            // The input's own outline hangs beneath its item, closed: the
            // outline shows one line per input until the reader opens one.
            const PlacedItems placed = Place(bookmark.items, nextNumber);
            item.entries.push_back(DictEntry{"First", MakeReference(placed.topFirst)});
            item.entries.push_back(DictEntry{"Last", MakeReference(placed.topLast)});
            item.entries.push_back(DictEntry{"Count", MakeNumber(-static_cast<double>(placed.topVisible))});
            for (std::size_t k = 0; k < bookmark.items.size(); ++k)
                nested.push_back(InputItem(bookmark.items[k], k, placed, number));
        }
        objects.push_back(std::move(item));
    }
    for (PdfObject& item : nested) objects.push_back(std::move(item));
    return objects;
}

}  // namespace quillet
