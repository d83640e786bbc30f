#include "text/summary_text.h"

#include <gtest/gtest.h>

#include "filelist/path_helpers.h"
#include "platform/utf.h"

namespace quillet {
namespace {

using End = JobReport::End;

std::vector<std::u16string> Files(int count, const std::u16string& folder) {
    std::vector<std::u16string> files;
    for (int i = 1; i <= count; ++i) files.push_back(folder + FormatText(u"%02d.pdf", {i}));
    return files;
}

// The title says how it went: 部分转换失败 only when something succeeded.
TEST(SummaryText, TitleFollowsTheOutcome) {
    struct Case {
        const char* what;
        JobReport report;
        std::u16string title;
    };
    JobReport failedOnly;
    failedOnly.failed = {{u"/in/x.zip", u"不支持的文件类型"}};
    JobReport partly = failedOnly;
    partly.written = {u"/in/a.pdf"};
    JobReport merged;
    merged.end = End::Merged;
    merged.written = {u"/in/转换结果_合并.pdf"};
    JobReport mergeFailed;
    mergeFailed.end = End::MergeFailed;
    JobReport cancelled;
    cancelled.end = End::Cancelled;
    JobReport broken;
    broken.end = End::Broken;
    const Case cases[] = {
        {"nothing to do", JobReport{}, u"转换完成"},   {"only failures", failedOnly, u"转换失败"},
        {"some failures", partly, u"部分转换失败"},    {"merged", merged, u"合并完成"},
        {"merge failed", mergeFailed, u"合并失败"},     {"cancelled", cancelled, u"已取消"},
        {"internal error", broken, u"转换失败"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(ComposeSummary(c.report).title), ToUtf8(c.title)) << c.what;
}

// Up to ten written files are named; beyond that the folders they went to.
TEST(SummaryText, WrittenFilesNamedWhenAtMostTen) {
    JobReport ten;
    ten.written = Files(10, u"/a/");
    ten.outputFolders = {u"/a/"};
    const std::u16string named = ComposeSummary(ten).body;
    for (const std::u16string& file : ten.written) EXPECT_NE(named.find(u"\n" + file), std::u16string::npos);
    EXPECT_EQ(named.find(u"输出目录"), std::u16string::npos);

    JobReport eleven;
    eleven.written = Files(6, u"/a/");
    for (const std::u16string& file : Files(5, u"/b/")) eleven.written.push_back(file);
    eleven.outputFolders = {u"/a/", u"/b/"};
    EXPECT_EQ(ToUtf8(ComposeSummary(eleven).body), "全部转换成功，共 11 个文件。\n\n输出目录：\n/a/\n/b/");
}

// Each failed and each skipped input once, by name, with its plain reason;
// the merge log only in the details.
TEST(SummaryText, InputsNamedOnceAndTheLogInTheDetails) {
    JobReport report;
    report.end = End::Merged;
    report.merge = true;
    report.written = {u"/in/报告_合并.pdf"};
    report.pageCount = 3;
    report.bookmarkCount = 2;
    report.mergedCount = 2;
    report.skipped = {{u"/in/坏.pdf", u"文件已损坏，无法读取"}, {u"/in/锁.pdf", u"加密PDF不支持（需要打开密码）"}};
    report.failed = {{u"/in/纪要.docx", u"Word 导出PDF失败（超时）"}};
    report.log = {u"[PdfMerger] 跳过无法解析的文件: /in/坏.pdf (xref 解析失败)\n", u"[dbg] xref[1] type=1"};
    const SummaryText text = ComposeSummary(report);
    EXPECT_EQ(ToUtf8(text.body),
              "已生成：\n/in/报告_合并.pdf\n\n共 3 页 / 2 个书签（并入 2 个文件）\n\n有 2 个文件无法解析，已跳过：\n"
              "坏.pdf  (文件已损坏，无法读取)\n锁.pdf  (加密PDF不支持（需要打开密码）)\n\n转换失败 1 个：\n"
              "纪要.docx  (Word 导出PDF失败（超时）)\n");
    EXPECT_EQ(ToUtf8(text.details),
              "[PdfMerger] 跳过无法解析的文件: /in/坏.pdf (xref 解析失败)\n[dbg] xref[1] type=1\n");
}

// A cancelled merge says how many inputs were done before the stop.
TEST(SummaryText, CancelledMergeCountsWhatWasConverted) {
    JobReport report;
    report.end = End::Cancelled;
    report.merge = true;
    report.doneCount = 24;
    EXPECT_EQ(ToUtf8(ComposeSummary(report).body), "任务已取消。已转换 24 个文件，没有生成合并文件。");
}

// A folder that could not be written into is named with the way out: an
// output folder when results were to go beside their sources, another one
// when the chosen folder failed; nothing when the caller named the file.
TEST(SummaryText, UnwritableFoldersSayWhatToDo) {
    using Place = JobReport::OutputPlace;
    JobReport placed;
    placed.failed = {{u"/ro/a.png", u"写出失败（没有写入权限）"}};
    placed.unwritableFolders = {u"/ro/"};
    JobReport merge;
    merge.end = End::MergeFailed;
    merge.mergeCode = 3;
    merge.unwritableFolders = {u"/ro/"};
    const struct {
        const char* what;
        JobReport report;
        Place place;
        std::u16string ending;
    } cases[] = {
        {"beside sources", placed, Place::BesideSources,
         u"失败文件：\na.png  (写出失败（没有写入权限）)\n\n源文件所在的文件夹不可写：\n/ro/\n"
         u"请选择一个输出文件夹（窗口中的“输出位置”，命令行的 --output-dir）。"},
        {"chosen folder", placed, Place::ChosenFolder,
         u"失败文件：\na.png  (写出失败（没有写入权限）)\n\n输出文件夹不可写：\n/ro/\n请另选一个输出文件夹。"},
        {"merge beside sources", merge, Place::BesideSources,
         u"请检查目标目录是否可写。\n\n源文件所在的文件夹不可写：\n/ro/\n"
         u"请选择一个输出文件夹（窗口中的“输出位置”，命令行的 --output-dir）。"},
        {"merge at an explicit path", merge, Place::ExplicitFile, u"写出合并结果失败（错误码 3），请检查目标目录是否可写。"},
    };
    for (const auto& c : cases) {
        JobReport report = c.report;
        report.outputPlace = c.place;
        const std::u16string body = ComposeSummary(report).body;
        EXPECT_TRUE(body.ends_with(c.ending)) << c.what << ": " << ToUtf8(body);
    }
}

}  // namespace
}  // namespace quillet
