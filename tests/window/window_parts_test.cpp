// The window controller's parts without a job: the layout of a window that
// grows, the progress texts, the merge-name check, the option table.
#include <gtest/gtest.h>

#include "platform/utf.h"
#include "window/merge_name_check.h"
#include "window/option_table.h"
#include "window/output_place.h"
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
    // The window opens at 780 x 612: the first sixteen controls' places with
    // the row of the output settings added above the status line.
    EXPECT_EQ(kClientWidth, 780);
    EXPECT_EQ(kClientHeight, 612);
    // At the table's size, and below it, every control is where the table says.
    for (const ControlEntry& entry : kControls) {
        const Rect table{entry.x, entry.y, entry.width, entry.height};
        EXPECT_EQ(ControlPlace(entry, kClientWidth, kClientHeight), table) << entry.id;
        EXPECT_EQ(ControlPlace(entry, 300, 200), table) << entry.id;
        // Nothing leaves the client area or overlaps the row above or below it.
        EXPECT_LE(entry.x + entry.width, kClientWidth) << entry.id;
        EXPECT_LE(entry.y + entry.height, kClientHeight) << entry.id;
    }
    struct Case {
        ControlId id;
        Rect place;  // in a 1100 x 832 client area
    };
    const Case cases[] = {
        {kAddFilesButton, {10, 12, 88, 28}},   {kBottomButton, {616, 12, 66, 28}},
        {kListBox, {10, 50, 1060, 620}},       {kMergeCheck, {10, 682, 90, 24}},
        {kMergeNameEdit, {212, 682, 188, 24}}, {kConvertButton, {420, 680, 140, 30}},
        {kPaperCombo, {90, 720, 110, 24}},     {kOutputPlaceCombo, {292, 720, 290, 24}},
        {kOddStartCheck, {596, 720, 174, 24}}, {kStatusLine, {10, 754, 1060, 22}},
        {kHintLine, {10, 778, 1060, 22}},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlPlace(Entry(c.id), 1100, 832), c.place) << c.id;
    // The bar takes the right end of the status line, which makes room.
    EXPECT_EQ(ProgressBarPlace(780, 612), (Rect{590, 538, 160, 14}));
    EXPECT_EQ(StatusPlaceWhileRunning(780, 612), (Rect{10, 534, 572, 22}));
    EXPECT_EQ(ProgressBarPlace(1100, 832), (Rect{910, 758, 160, 14}));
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
    EXPECT_EQ(defaults.paperSize, PaperSize::Original);
    EXPECT_TRUE(defaults.outputFolder.empty());
    EXPECT_FALSE(defaults.oddStart);
    JobOptions options;
    options.mergeName = std::u16string(510, u'x') + u"\U0001F600";  // a surrogate pair across the limit
    EXPECT_EQ(LimitedOptions(options).mergeName, std::u16string(510, u'x'));
    options.mergeName = std::u16string(511, u'x');
    EXPECT_EQ(LimitedOptions(options).mergeName.size(), 511u);
    for (const TextOption& option : kTextOptions) EXPECT_FALSE(option.fallback.empty());
}

// Every option has a control of the table (with a tooltip), its own
// settings key and its own flag.
TEST(OptionTable, EachOptionHasItsControlKeyAndFlag) {
    std::vector<ControlId> controls;
    std::vector<std::u16string_view> keys;
    std::vector<std::string_view> flags;
    auto add = [&](ControlId control, std::u16string_view key, std::string_view flag) {
        controls.push_back(control);
        keys.push_back(key);
        flags.push_back(flag);
    };
    for (const FlagOption& o : kFlagOptions) add(o.control, o.settingsKey, o.flag);
    for (const TextOption& o : kTextOptions) add(o.control, o.settingsKey, o.flag);
    for (const ChoiceOption& o : kChoiceOptions) add(o.control, o.settingsKey, o.flag);
    for (const FolderOption& o : kFolderOptions) add(o.control, o.settingsKey, o.flag);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_NE(Entry(controls[i]).id, kControls.front().id) << controls[i];
        EXPECT_FALSE(ToolTipOf(controls[i]).empty()) << controls[i];
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_NE(controls[i], controls[j]);
            EXPECT_NE(keys[i], keys[j]);
            EXPECT_NE(flags[i], flags[j]);
        }
    }
}

TEST(OptionTable, PaperChoicesByWord) {
    const ChoiceOption& paper = kChoiceOptions[0];
    EXPECT_EQ(ChoiceNamed(paper, u"a4"), PaperSize::A4);
    EXPECT_EQ(ChoiceNamed(paper, u"Letter"), PaperSize::Letter);
    EXPECT_EQ(ChoiceNamed(paper, u"ORIGINAL"), PaperSize::Original);
    EXPECT_EQ(ChoiceNamed(paper, u"a3"), std::nullopt);
    EXPECT_EQ(ChoiceNamed(paper, u""), std::nullopt);
    for (PaperSize size : {PaperSize::Original, PaperSize::A4, PaperSize::Letter}) {
        EXPECT_EQ(ChoiceNamed(paper, ChoiceWord(paper, size)), size);
        EXPECT_EQ(ChoiceAt(paper, ChoiceIndex(paper, size)), size);
    }
    EXPECT_EQ(ChoiceAt(paper, 7), PaperSize::Original);
    // A4 and Letter exactly, in points.
    EXPECT_DOUBLE_EQ(PortraitExtent(PaperSize::A4).width, 210 / 25.4 * 72);
    EXPECT_DOUBLE_EQ(PortraitExtent(PaperSize::A4).height, 297 / 25.4 * 72);
    EXPECT_DOUBLE_EQ(PortraitExtent(PaperSize::Letter).width, 612);
    EXPECT_DOUBLE_EQ(PortraitExtent(PaperSize::Letter).height, 792);
}

// 源文件旁, the folder once one was chosen, 选择文件夹…; the folder stays on
// offer when 源文件旁 is picked again.
TEST(OutputPlace, ItemsFollowTheChoices) {
    OutputPlace place;
    using Items = std::vector<std::u16string>;
    EXPECT_EQ(place.Items(), (Items{u"源文件旁", u"选择文件夹…"}));
    EXPECT_EQ(place.Selected(), 0);
    EXPECT_TRUE(place.AsksForFolder(1));
    place.Set(u"/out");
    EXPECT_EQ(place.Items(), (Items{u"源文件旁", u"/out", u"选择文件夹…"}));
    EXPECT_EQ(place.Selected(), 1);
    EXPECT_FALSE(place.AsksForFolder(1));
    EXPECT_TRUE(place.AsksForFolder(2));
    place.Pick(0);
    EXPECT_TRUE(place.Folder().empty());
    EXPECT_EQ(place.Items().size(), 3u);
    place.Pick(1);
    EXPECT_EQ(place.Folder(), u"/out");
}

}  // namespace
}  // namespace quillet
