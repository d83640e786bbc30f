/*
 * Builds the outline root and one item per bookmark as objects, and hands out number ranges for
 * the inputs' own outline items, which the file writer turns into text later. Numbers run in three
 * blocks: the root, the bookmarks, then the nested items input by input. With root 10 and two
 * bookmarks, the first owning three items, the bookmarks are 11 and 12, the nested items 13 to 15,
 * nestedStart is 13 and 16, and nestedCount is 3.
 */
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
    // High byte first: A (0x0041) becomes 00 41. Surrogate pairs pass through as two units.
    for (char16_t unit : title) {
        text.text.push_back(static_cast<char>(unit >> 8));
        text.text.push_back(static_cast<char>(unit & 0xFF));
    }
    return text;
}

}  // namespace

OutlineObjects BuildOutline(const std::vector<Bookmark>& bookmarks, std::int32_t root) {
    OutlineObjects outline;
    const std::size_t b = bookmarks.size();
    if (b == 0) return outline;
    const auto count = static_cast<std::int32_t>(b);
    // Count covers just the bookmarks, because the nested outlines start closed.
    outline.objects.push_back(MakeDictionary({{"Type", MakeName("Outlines")},
                                              {"First", MakeReference(root + 1)},
                                              {"Last", MakeReference(root + count)},
                                              {"Count", MakeNumber(static_cast<double>(b))}}));
    std::int32_t nextNumber = root + 1 + count;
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
        // Recorded even for a bookmark without items, so that the writer can index nestedStart by
        // bookmark.
        outline.nestedStart.push_back(nextNumber);
        if (!bookmark.items.empty()) {
            // The input's own outline hangs beneath its item, closed: the
            // outline shows one line per input until the reader opens one.
            const OutlineItems& own = bookmark.items;
            item.entries.push_back(DictEntry{"First", MakeReference(nextNumber + own.first)});
            item.entries.push_back(DictEntry{"Last", MakeReference(nextNumber + own.last)});
            item.entries.push_back(DictEntry{"Count", MakeNumber(-static_cast<double>(own.visible))});
            // Moves on by all items, not just the visible ones, since each takes a number.
            nextNumber += static_cast<std::int32_t>(own.items.size());
        }
        // The writer numbers these objects by position from root, so they must be appended in
        // bookmark order.
        outline.objects.push_back(std::move(item));
    }
    outline.nestedCount = nextNumber - (root + 1 + count);
    return outline;
}

}  // namespace quillet
