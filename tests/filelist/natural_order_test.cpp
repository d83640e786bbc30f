#include "filelist/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/utf.h"

namespace quillet {
namespace {

// Each row: names in the order they must come, from a shuffled start.
TEST(NaturalOrder, NamesComeAsFileManagersShowThem) {
    const std::vector<std::vector<std::u16string>> orders = {
        // digit runs by value
        {u"图1.jpg", u"图2.jpg", u"图10.jpg", u"图12.jpg"},
        {u"scan1.pdf", u"scan2.pdf", u"scan10.pdf", u"scan100.pdf", u"scan101.pdf", u"scan200.pdf"},
        // letter case is folded first, then decides alone
        {u"scan9.pdf", u"Scan10.pdf", u"scan11.pdf"},
        {u"A.pdf", u"a.pdf", u"B.pdf"},
        {u"Élan.pdf", u"élan.pdf", u"émile.pdf"},
        {u"ΑΛΦΑ.pdf", u"βήτα.pdf"},
        {u"Дом.pdf", u"жук.pdf"},
        // leading zeros count for nothing until the end
        {u"a07.pdf", u"a7.pdf", u"a8.pdf"},
        {u"x001y.pdf", u"x1z.pdf"},
        // a name that ends first comes first; a full stop before anything
        {u"scan", u"scan.pdf", u"scan(2).pdf", u"scan1.pdf"},
        {u"event.c", u"event.h", u"event-log.c", u"eventlog.c"},
        // numbers beyond any integer type
        {u"n99999999999999999999.pdf", u"n100000000000000000000.pdf"},
        // fullwidth digits are digits
        {u"第２章.pdf", u"第10章.pdf"},
        // code points, not UTF-16 code units, when all else is equal
        {u"\uFF01.jpg", u"\U0001F600.jpg"},
    };
    for (const auto& order : orders) {
        std::vector<std::u16string> shuffled(order.rbegin(), order.rend());
        std::rotate(shuffled.begin(), shuffled.begin() + 1, shuffled.end());
        std::stable_sort(shuffled.begin(), shuffled.end(), NaturallyBefore);
        EXPECT_EQ(shuffled, order) << ToUtf8(order.front());
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            EXPECT_LT(CompareNaturally(order[i], order[i + 1]), 0) << ToUtf8(order[i]);
            EXPECT_GT(CompareNaturally(order[i + 1], order[i]), 0) << ToUtf8(order[i]);
        }
    }
    EXPECT_EQ(CompareNaturally(u"图1.jpg", u"图1.jpg"), 0);
}

TEST(NaturalOrder, PathsSortByFileNameOnlyAndKeepEqualNamesInOrder) {
    std::vector<std::u16string> paths = {u"/z/a10.pdf", u"/b/a.pdf", u"/a/a2.pdf", u"/c/a.pdf"};
    SortNaturallyByFileName(paths);
    EXPECT_EQ(paths, (std::vector<std::u16string>{u"/b/a.pdf", u"/c/a.pdf", u"/a/a2.pdf", u"/z/a10.pdf"}));
}

}  // namespace
}  // namespace quillet
