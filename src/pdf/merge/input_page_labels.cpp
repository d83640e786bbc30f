// An input's page labels: the ranges of its /PageLabels number tree, each a
// label dictionary with the style (/S), prefix (/P) and first number (/St).
#include <algorithm>

#include "pdf/merge/document_trees.h"
#include "pdf/merge/input_features.h"

namespace quillet {

// The unit's pages must already be collected, because their count bounds the keys that are
// accepted. Each usable tree entry becomes one range, and the finished list replaces whatever the
// unit held before.
void ReadPageLabels(MergeUnit& unit, PdfDocument& document, const PdfObject& catalog) {
    const PdfObject* tree = FindEntry(catalog, "PageLabels");
    if (!tree) return;
    const auto pageCount = static_cast<std::int64_t>(unit.pages.size());
    std::vector<PageLabelRange> ranges;
    ForEachNumberTreeEntry(document, *tree, [&](const PdfObject& key, const PdfObject& value) {
        // Keys are zero-based page indexes: with 10 pages, 0 to 9 pass and 10 is dropped. Checking
        // the double first also keeps the later conversion to a 32-bit integer within range.
        if (key.kind != PdfObjectKind::Number || key.number < 0 || key.number >= static_cast<double>(pageCount)) return;
        const PdfObject& source = document.DereferenceRef(value, 1);
        if (source.kind != PdfObjectKind::Dictionary) return;
        PageLabelRange range;
        range.firstPage = ToInt32(key.number);
        // The label is rebuilt from the entries that have the expected type. One with none of them
        // is still kept as an empty dictionary, since it ends the range before it.
        range.label.kind = PdfObjectKind::Dictionary;
        if (const PdfObject* style = FindEntry(source, "S"); style && style->kind == PdfObjectKind::Name)
            range.label.entries.push_back(DictEntry{"S", *style});
        if (const PdfObject* prefix = FindEntry(source, "P")) {
            const PdfObject& text = document.DereferenceRef(*prefix, 1);
            if (text.kind == PdfObjectKind::String) range.label.entries.push_back(DictEntry{"P", text});
        }
        if (const PdfObject* start = FindEntry(source, "St")) {
            const PdfObject& number = document.DereferenceRef(*start, 1);
            // A start below 1 is left out, so numbering falls back to the format's default of 1.
            if (number.kind == PdfObjectKind::Number && number.number >= 1)
                range.label.entries.push_back(DictEntry{"St", MakeNumber(static_cast<double>(ToInt32(number.number)))});
        }
        ranges.push_back(std::move(range));
    });
    // In page order, the first range for a page counting.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const PageLabelRange& a, const PageLabelRange& b) { return a.firstPage < b.firstPage; });
    // Only neighbours are compared, so this relies on the sort above: keys 4, 0, 4 become 0, 4, 4,
    // and the second 4 goes.
    ranges.erase(std::unique(ranges.begin(), ranges.end(),
                             [](const PageLabelRange& a, const PageLabelRange& b) { return a.firstPage == b.firstPage; }),
                 ranges.end());
    // Taken before the move empties the list; false also when a tree exists but none of its
    // entries was usable.
    unit.features.hasPageLabels = !ranges.empty();
    unit.features.pageLabels = std::move(ranges);
}

}  // namespace quillet
