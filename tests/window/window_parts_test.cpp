// The window controller's parts without a job: the layout of a window that
// grows, the progress texts, the merge-name check, the option table.
#include <gtest/gtest.h>

#include "platform/utf.h"
#include "window/merge_name_check.h"
#include "window/option_table.h"
#include "window/progress_step.h"
#include "window/window_layout.h"

namespace quillet {
namespace {

const ControlEntry& Entry(ControlId id) {
    for (const ControlEntry& entry : kControls)
        if (entry.id == id) return entry;
    return kControls.front();
}

TEST(WindowLayout, TheListGrowsAndTheRowsBelowStayAtTheBottom) {
    // At the table's size, and below it, every control is where the table says.
    for (const ControlEntry& entry : kControls) {
        const Rect table{entry.x, entry.y, entry.width, entry.height};
        EXPECT_EQ(ControlPlace(entry, 780, 580), table) << entry.id;
        EXPECT_EQ(ControlPlace(entry, 300, 200), table) << entry.id;
    }
    struct Case {
        ControlId id;
        Rect place;  // in a 1100 x 800 client area
    };
    const Case cases[] = {
        {kAddFilesButton, {10, 12, 88, 28}}, {kBottomButton, {616, 12, 66, 28}}, {kListBox, {10, 50, 1060, 620}},
        {kMergeCheck, {10, 682, 90, 24}},    {kMergeNameEdit, {212, 682, 188, 24}}, {kConvertButton, {420, 680, 140, 30}},
        {kStatusLine, {10, 722, 1060, 22}},  {kHintLine, {10, 746, 1060, 22}},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlPlace(Entry(c.id), 1100, 800), c.place) << c.id;
    // The bar takes the right end of the status line, which makes room.
    EXPECT_EQ(ProgressBarPlace(780, 580), (Rect{590, 506, 160, 14}));
    EXPECT_EQ(StatusPlaceWhileRunning(780, 580), (Rect{10, 502, 572, 22}));
    EXPECT_EQ(ProgressBarPlace(1100, 800), (Rect{910, 726, 160, 14}));
}

TEST(ProgressStep, TheWorkersTextsAreRead) {
    struct Case {
        std::u16string text;
        ProgressStep::Kind kind;
        int index, count;
    };
    const Case cases[] = {
        {u"正在转换 (3/48)：a.jpg", ProgressStep::Converting, 3, 48},
        {u"正在合并PDF...", ProgressStep::Merging, 0, 0},
        {u"正在转换 (49/48)：a.jpg", ProgressStep::Other, 0, 0},
        {u"正在转换 (0/48)：a.jpg", ProgressStep::Other, 0, 0},
        {u"正在转换 (x/48)：a.jpg", ProgressStep::Other, 0, 0},
        {u"正在处理，请稍候...", ProgressStep::Other, 0, 0},
    };
    for (const Case& c : cases) {
        const ProgressStep step = ParseProgress(c.text);
        EXPECT_EQ(step.kind, c.kind) << ToUtf8(c.text);
        EXPECT_EQ(step.index, c.index) << ToUtf8(c.text);
        EXPECT_EQ(step.count, c.count) << ToUtf8(c.text);
    }
}

// What each system's file names cannot hold is refused before a job starts.
TEST(MergeNameCheck, NamesTheFileSystemCannotTake) {
    struct Case {
        std::u16string name;
        bool refused;
    };
    std::vector<Case> cases = {
        {u"", false},
        {u"季度汇总", false},
        {u"a/b", true},
        {std::u16string(u"报告\0x", 4), true},
        {std::u16string(79, u'长'), false},
        {std::u16string(300, u'长'), true},
    };
#if defined(_WIN32)
    for (const char16_t* name : {u"a\\b", u"a:b", u"a*b", u"a?b", u"a\"b", u"a<b", u"a>b", u"a|b", u"a\tb", u"CON",
                                 u"con.txt", u"Nul", u"COM1", u"lpt9", u"aux . x"})
        cases.push_back({name, true});
    for (const char16_t* name : {u"CONSOLE", u"COM10", u"COM0", u"说明.txt"}) cases.push_back({name, false});
    cases.push_back({std::u16string(250, u'长'), true});  // past 255 characters with "_合并(999).pdf"
#else
    // Linux file systems take all of these.
    for (const char16_t* name : {u"a\\b", u"a:b", u"CON"}) cases.push_back({name, false});
#endif
    for (const Case& c : cases) EXPECT_EQ(!MergeNameProblem(c.name).empty(), c.refused) << ToUtf8(c.name);
}

TEST(OptionTable, DefaultsAndLimits) {
    const JobOptions defaults = DefaultOptions();
    EXPECT_FALSE(defaults.merge);
    EXPECT_EQ(ToUtf8(defaults.mergeName), "转换结果");
    JobOptions options;
    options.mergeName = std::u16string(510, u'x') + u"\U0001F600";  // a surrogate pair across the limit
    EXPECT_EQ(LimitedOptions(options).mergeName, std::u16string(510, u'x'));
    options.mergeName = std::u16string(511, u'x');
    EXPECT_EQ(LimitedOptions(options).mergeName.size(), 511u);
    for (const TextOption& option : kTextOptions) EXPECT_FALSE(option.fallback.empty());
}

}  // namespace
}  // namespace quillet
