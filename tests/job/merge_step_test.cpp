/*
 * Runs jobs with merging switched on and checks where the merged PDF goes, what it is called, how
 * many pages and bookmarks it has and how the summary words what was left out. Run takes the
 * inputs, the merge flag, a merge name and an explicit output path, and the path overrides the
 * name. An input that fails to convert counts in failCount, while a PDF the merger cannot read
 * counts in skippedCount. Page totals in the summary are compared with what qpdf finds in the
 * file. The last test calls MergeOutputPath directly on a state built by hand.
 */
#include "job/merge_step.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filelist/path_helpers.h"
#include "job/worker_fixture.h"
#include "run_command.h"

namespace quillet {
namespace {

using MergeStepTest = test::WorkerTest;

// Gives -1 when qpdf fails, so a missing or broken file fails the comparison instead of making
// stoi throw on empty output.
int PageCount(const std::u16string& path) {
    auto r = test::RunCommand({"qpdf", "--show-npages", NativePath(path)});
    return r.exitCode == 0 ? std::stoi(r.out) : -1;
}

// x.zip comes first but cannot be converted, so a.pdf decides the folder and the result goes to
// d2, not d1. The pages are 2 + 1 + 1 = 4, with one bookmark for each of the three merged files.
TEST_F(MergeStepTest, MergedFileGoesBesideTheFirstUsableInput) {
    std::u16string zip = Write(u"d1/x.zip", "PK");
    std::u16string a = Pdf(u"d2/a.pdf", 2);
    std::u16string png = Write(u"d1/p.png", test::TinyPng());
    std::u16string b = Pdf(u"d1/b.pdf", 1);
    auto r = Run({zip, a, png, b}, true);
    std::u16string output = root + u"d2/转换结果_合并.pdf";
    EXPECT_EQ(r.done, u"合并完成\n已生成：\n" + output + u"\n\n共 4 页 / 3 个书签（并入 3 个文件）"
                      u"\n\n转换失败 1 个：\nx.zip  (不支持的文件类型)\n");
    EXPECT_EQ(r.progress.back(), u"正在合并PDF...");
    // One progress line for each of the four inputs and one for the merge.
    EXPECT_EQ(r.progress.size(), 5u);
    EXPECT_EQ(r.outcome.failCount, 1);
    EXPECT_EQ(r.outcome.skippedCount, 0);
    EXPECT_FALSE(r.outcome.mergeFailed);
    EXPECT_EQ(PageCount(output), 4);
    EXPECT_EQ(test::RunCommand({"qpdf", "--check", NativePath(output)}).exitCode, 0);
    // No per-file result stays beside the inputs when merging.
    EXPECT_EQ(Names(u"d1"), (std::vector<std::string>{"b.pdf", "p.png", "x.zip"}));
    // ASCII names sort before the Chinese one, whose UTF-8 bytes are all above 0x7F.
    EXPECT_EQ(Names(u"d2"), (std::vector<std::string>{"a.pdf", "转换结果_合并.pdf"}));
}

TEST_F(MergeStepTest, OutputNameFromTheMergeName) {
    struct Case {
        const char* what;
        std::u16string mergeName;
        std::vector<std::u16string> existing;
        std::u16string expected;
    };
    // An empty name falls back to 转换结果, and _合并.pdf is added in each case. In the last one the
    // plain name and (2) are taken, so the result becomes (3).
    const Case cases[] = {
        {"empty name", u"", {}, u"转换结果_合并.pdf"},
        {"typed name", u"报告 2026", {}, u"报告 2026_合并.pdf"},
        {"taken names", u"报告", {u"报告_合并.pdf", u"报告_合并(2).pdf"}, u"报告_合并(3).pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder leaves only the names that the case itself lists as taken.
        RemoveTree(root + u"out");
        std::u16string a = Pdf(u"out/a.pdf");
        for (const auto& name : c.existing) Write(u"out/" + name, "mine");
        auto r = Run({a}, true, c.mergeName);
        std::u16string output = root + u"out/" + c.expected;
        EXPECT_EQ(r.outcome.statusWord, u"合并完成");
        EXPECT_EQ(r.outcome.message, u"已生成：\n" + output + u"\n\n共 1 页 / 1 个书签（并入 1 个文件）");
        EXPECT_EQ(PageCount(output), 1);
        for (const auto& name : c.existing) EXPECT_EQ(Read(root + u"out/" + name), "mine");
    }
}

// The existing target is replaced rather than numbered, and the merge name has no effect. The old
// content is no PDF, so a page count of 2 shows that the file was really rewritten.
TEST_F(MergeStepTest, ExplicitOutputPathIsUsedAsItIs) {
    std::u16string a = Pdf(u"in/a.pdf", 2);
    std::u16string target = Write(u"elsewhere/merged.pdf", "old");
    auto r = Run({a}, true, u"ignored", target);
    EXPECT_EQ(r.outcome.message, u"已生成：\n" + target + u"\n\n共 2 页 / 1 个书签（并入 1 个文件）");
    EXPECT_EQ(PageCount(target), 2);
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"a.pdf"}));
}

// Only an explicit output path replaces: with every numbered name taken the
// merge fails and the files there stay as they are.
TEST_F(MergeStepTest, EveryNameTakenIsAWriteFailure) {
    std::u16string a = Pdf(u"out/a.pdf");
    Write(u"out/转换结果_合并.pdf", "mine");
    // The numbering ends at 999. These 998 files, the unnumbered one and a.pdf make the 1000 names
    // counted below.
    for (int i = 2; i <= 999; ++i) Write(FormatText(u"out/转换结果_合并(%d).pdf", {i}), "mine");
    auto r = Run({a}, true);
    EXPECT_EQ(r.done, u"合并失败\n写出合并结果失败（错误码 3），请检查目标目录是否可写。");
    EXPECT_EQ(Read(root + u"out/转换结果_合并.pdf"), "mine");
    EXPECT_EQ(Names(u"out").size(), 1000u);
}

TEST_F(MergeStepTest, NothingToMerge) {
    std::u16string zip = Write(u"in/x.zip", "PK");
    std::u16string readme = Write(u"in/README", "text");
    struct Case {
        const char* what;
        std::vector<std::u16string> files;
        std::u16string done;
    };
    const Case cases[] = {
        {"every conversion failed", {zip, readme},
         u"合并失败\n没有可合并的页面（源文件均无法解析）。\n\n转换失败 2 个：\n"
         u"x.zip  (不支持的文件类型)\nREADME  (不支持的文件类型)\n"},
        {"empty job", {}, u"合并失败\n没有可合并的页面（源文件均无法解析）。"},
    };
    // An empty list still goes through the merge step, as the last progress line shows, and gets
    // the same failure text without a list of failures.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Run(c.files, true);
        EXPECT_EQ(r.done, c.done);
        EXPECT_TRUE(r.outcome.mergeFailed);
        EXPECT_EQ(r.progress.back(), u"正在合并PDF...");
        EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"README", "x.zip"}));
        // With no usable input the output folder falls back to the current one, so a stray result
        // would turn up there.
        EXPECT_FALSE(PathPresent(u"./转换结果_合并.pdf"));
    }
}

TEST_F(MergeStepTest, UnreadableInputsAreSkippedAndExplained) {
    std::u16string a = Pdf(u"in/a.pdf", 1);
    std::u16string bad = Write(u"in/bad.pdf", "this is not a PDF file\n");
    std::u16string c = Pdf(u"in/c.pdf", 2);
    auto r = Run({a, bad, c}, true);
    std::u16string output = root + u"in/转换结果_合并.pdf";
    // The body names the input once with its plain reason; the merger's own
    // line goes into the details.
    EXPECT_EQ(r.done, u"合并完成\n已生成：\n" + output + u"\n\n共 3 页 / 2 个书签（并入 2 个文件）" +
                          u"\n\n有 1 个文件无法解析，已跳过：\nbad.pdf  (不是PDF文件)\n");
    // Position 0 makes this a prefix test: the merger's line must open the details.
    EXPECT_EQ(r.outcome.details.rfind(u"[PdfMerger] 跳过无法解析的文件: " + bad + u" (", 0), 0u)
        << ToUtf8(r.outcome.details);
    EXPECT_EQ(r.outcome.skippedCount, 1);
    EXPECT_EQ(PageCount(output), 3);

    // When nothing can be read the merge fails and the inputs are named.
    auto none = Run({bad}, true, u"none");
    // The heading lacks the "已跳过" of the partly successful merge above, because here nothing was
    // merged.
    EXPECT_EQ(none.done, u"合并失败\n没有可合并的页面（源文件均无法解析）。\n\n有 1 个文件无法解析：\nbad.pdf  (不是PDF文件)\n");
    EXPECT_NE(none.outcome.details.find(u"[PdfMerger] 跳过无法解析的文件: " + bad), std::u16string::npos);
    EXPECT_TRUE(none.outcome.mergeFailed);
    EXPECT_FALSE(PathPresent(root + u"in/none_合并.pdf"));
}

// A page tree that gives fewer pages than it declares is merged with the
// pages found, and the summary says that the file may be missing pages.
TEST_F(MergeStepTest, InputWithMissingPagesIsNamedInTheSummary) {
    std::string shortTree = test::MinimalPdf(2);
    // The replacement is as long as the original, so every later byte keeps its offset. If the
    // text were not found, replace would throw rather than leave the tree intact.
    shortTree.replace(shortTree.find("/Count 2"), 8, "/Count 3");
    std::u16string a = Pdf(u"in/a.pdf", 1);
    std::u16string damaged = Write(u"in/short.pdf", shortTree);
    auto r = Run({a, damaged}, true);
    std::u16string output = root + u"in/转换结果_合并.pdf";
    // One page from a.pdf and the two really present in short.pdf make 3, not the 4 that the page
    // trees declare. The damaged file is merged, so it is not counted as skipped.
    EXPECT_EQ(r.outcome.message, u"已生成：\n" + output + u"\n\n共 3 页 / 2 个书签（并入 2 个文件）" +
                                     u"\n\n有 1 个文件的页面树已损坏，可能缺页，已合并找到的页面：\nshort.pdf\n");
    EXPECT_EQ(r.outcome.skippedCount, 0);
    EXPECT_EQ(PageCount(output), 3);
}

TEST_F(MergeStepTest, MissingTargetFolderIsErrorCodeThree) {
    std::u16string a = Pdf(u"in/a.pdf");
    std::u16string zip = Write(u"in/x.zip", "PK");
    const std::u16string refused = u"合并失败\n写出合并结果失败（错误码 3），请检查目标目录是否可写。";
    // The merge name is used as typed, so a folder part that does not exist fails the write.
    auto r = Run({a, zip}, true, u"缺失目录/结果");
    // The failed conversion is still listed after the write error, so one failure does not hide
    // the other.
    EXPECT_EQ(r.done, refused + u"\n\n转换失败 1 个：\nx.zip  (不支持的文件类型)\n");
    EXPECT_TRUE(r.outcome.mergeFailed);
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"a.pdf", "x.zip"}));
}

TEST_F(MergeStepTest, ReadOnlyFolderIsErrorCodeThree) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows folders have access lists, not mode bits";
#else
    // Root could write into the folder despite its mode, and the merge would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
#endif
    std::u16string locked = Pdf(u"locked/a.pdf");
    // Mode 0555 still allows listing and reading, so a.pdf can be read and only creating the
    // output fails.
    ASSERT_EQ(::chmod(NativePath(root + u"locked").c_str(), 0555), 0);
    auto denied = Run({locked}, true);
    ::chmod(NativePath(root + u"locked").c_str(), 0755);
    // The folder was made writable again right after the run, since TearDown could not delete
    // a.pdf from it otherwise.
    EXPECT_EQ(denied.done, u"合并失败\n写出合并结果失败（错误码 3），请检查目标目录是否可写。");
}

TEST(MergeOutputPath, FolderOfTheFirstSourceOrHere) {
    JobState state;
    EXPECT_EQ(MergeOutputPath(state, u""), u"./转换结果_合并.pdf");
    // The first item's PDF lies in /t but its source in /nowhere/x, and the source's folder is the
    // one used. None of these paths has to exist.
    state.items = {JobItem{u"/t/1.pdf", u"a", u"/nowhere/x/a.jpg", true},
                   JobItem{u"/nowhere/y/b.pdf", u"b", u"/nowhere/y/b.pdf", false}};
    EXPECT_EQ(MergeOutputPath(state, u"名"), u"/nowhere/x/名_合并.pdf");
}

}  // namespace
}  // namespace quillet
