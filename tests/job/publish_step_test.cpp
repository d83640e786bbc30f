/*
 * Tests the step that places each converted PDF beside its source and words the closing summary.
 * The fixture writes real files under a scratch root and fills a JobState with items, as
 * conversion would. PublishAll then passes the items to PublishResult in order and composes the
 * summary from the report that has built up in the state. Each test compares three things: the
 * files on disk, the exact summary text, and the state's counts or folders.
 */
#include "job/publish_step.h"

#include <gtest/gtest.h>

#include "filelist/path_helpers.h"
#include "job/job_fixtures.h"
#include "text/summary_text.h"

namespace quillet {
namespace {

class PublishStep : public test::ScratchFolder {
protected:
    // Creates root + `relative` as a source and records a converted result
    // for it, as the per-file loop would.
    void Converted(JobState& state, const std::u16string& relative, const std::string& bytes) {
        // The source must exist on disk because its folder and stem decide where the result lands,
        // while the bytes sit in a numbered file under job/ until they are published.
        std::u16string source = Write(relative, "source");
        std::u16string temp = Write(FormatText(u"job/%04d.pdf", {++position_}), bytes);
        state.items.push_back(JobItem{temp, PathStem(source), source, true});
        state.tempFiles.push_back(temp);
    }
    // The item's PDF and its source are the same path here, and it is not added to tempFiles,
    // since the file is the user's own and not a job product.
    void PdfInput(JobState& state, const std::u16string& source) {
        state.items.push_back(JobItem{source, PathStem(source), source, false});
    }
    // Places every result, as the per-file loop does one by one, and
    // returns the summary.
    SummaryText PublishAll(JobState& state) {
        for (const JobItem& item : state.items) PublishResult(state, item);
        return ComposeSummary(state.report);
    }

private:
    // Counts on through the whole test, so two results never share a temporary name even when
    // their sources share a stem.
    int position_ = 0;
};

TEST_F(PublishStep, ResultsGoBesideTheirSourcesUnderFreeNames) {
    struct Case {
        const char* what;
        std::vector<std::u16string> existing;  // files already in d/
        std::vector<std::u16string> sources;   // in d/, converted in this order
        std::vector<std::u16string> placed;    // where each result must land
    };
    const Case cases[] = {
        {"same stem twice", {}, {u"a.docx", u"a.pptx"}, {u"a.pdf", u"a(2).pdf"}},
        {"a taken name pushes both on", {u"a.pdf"}, {u"a.docx", u"a.pptx"}, {u"a(2).pdf", u"a(3).pdf"}},
        {"only the last extension counts", {}, {u"report.pdf.docx"}, {u"report.pdf.pdf"}},
        {"gaps are filled first", {u"Scan.pdf", u"Scan(3).pdf"}, {u"Scan.PNG", u"Scan.jpg"},
         {u"Scan(2).pdf", u"Scan(4).pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one scratch root, so files left by the previous case would shift the
        // numbers expected here.
        RemoveTree(root + u"d");
        RemoveTree(root + u"job");
        for (const auto& name : c.existing) Write(u"d/" + name, "existing");
        JobState state;
        for (std::size_t i = 0; i < c.sources.size(); ++i)
            Converted(state, u"d/" + c.sources[i], "result " + std::to_string(i));
        const SummaryText summary = PublishAll(state);

        std::u16string named;
        for (std::size_t i = 0; i < c.placed.size(); ++i) {
            // The index in the bytes ties each file to its source, so two results landing under
            // each other's names would fail.
            EXPECT_EQ(Read(root + u"d/" + c.placed[i]), "result " + std::to_string(i)) << ToUtf8(c.placed[i]);
            named += u"\n" + root + u"d/" + c.placed[i];
        }
        for (const auto& name : c.existing) EXPECT_EQ(Read(root + u"d/" + name), "existing");
        EXPECT_EQ(summary.title, u"转换完成");
        EXPECT_EQ(summary.body, FormatText(u"全部转换成功，共 %d 个文件。", {c.sources.size()}) + u"\n\n已生成：" + named);
        EXPECT_EQ(state.FailCount(), 0);
    }
}

TEST_F(PublishStep, WrittenFilesAreNamedAndPdfInputsStay) {
    JobState state;
    std::u16string keep = Pdf(u"d1/keep.pdf");
    Converted(state, u"d2/x.png", "x");
    // The same PDF is listed twice, yet it is neither copied to keep(2).pdf nor counted: the
    // summary speaks of 2 files out of 4 items.
    PdfInput(state, keep);
    Converted(state, u"d1/y.jpg", "y");
    PdfInput(state, keep);
    const SummaryText summary = PublishAll(state);
    EXPECT_EQ(Read(root + u"d2/x.pdf"), "x");
    EXPECT_EQ(Read(root + u"d1/y.pdf"), "y");
    EXPECT_EQ(Names(u"d1"), (std::vector<std::string>{"keep.pdf", "y.jpg", "y.pdf"}));
    EXPECT_EQ(summary.body, u"全部转换成功，共 2 个文件。\n\n已生成：\n" + root + u"d2/x.pdf\n" + root + u"d1/y.pdf");
    EXPECT_EQ(state.lastFolder, root + u"d1/");
    // Folders stand in the order they were first written to, not sorted.
    EXPECT_EQ(state.report.outputFolders, (std::vector<std::u16string>{root + u"d2/", root + u"d1/"}));
}

TEST_F(PublishStep, NoFreeNameIsAWriteFailureAndNothingIsReplaced) {
    Write(u"d/a.pdf", "mine");
    // With a.pdf itself this takes 999 names, up to the last number tried, so a.jpg has nowhere to
    // go while b.jpg still succeeds.
    for (int i = 2; i <= 999; ++i) Write(FormatText(u"d/a(%d).pdf", {i}), "mine");
    JobState state;
    // A failure recorded before publishing stays first in the list and counts towards the total of
    // 2.
    state.report.failed.push_back({root + u"x.zip", u"不支持的文件类型"});
    Converted(state, u"d/a.jpg", "new a");
    Converted(state, u"d/b.jpg", "new b");
    const SummaryText summary = PublishAll(state);

    EXPECT_EQ(summary.title, u"部分转换失败");
    EXPECT_EQ(summary.body, u"成功：1 个\n失败：2 个\n\n失败文件：\nx.zip  (不支持的文件类型)\na.jpg  (写出失败)\n" +
                                std::u16string(u"\n已生成：\n") + root + u"d/b.pdf");
    EXPECT_EQ(state.FailCount(), 2);
    EXPECT_EQ(Read(root + u"d/a.pdf"), "mine");
    EXPECT_EQ(Read(root + u"d/a(999).pdf"), "mine");
    EXPECT_EQ(Read(root + u"d/b.pdf"), "new b");
    EXPECT_EQ(Read(state.items[0].pdfPath), "new a");  // left for the clean-up
}

// A long path and a long list of failures are kept whole: each line is cut
// at the length limit on its own, never the list.
TEST_F(PublishStep, LongPathsAndLongListsAreKeptWhole) {
    std::u16string deep = u"d";
    // Each level adds 81 UTF-16 units, so 14 give 1134, already past the 1023 checked below.
    for (int i = 0; i < 14; ++i) deep += u"/" + std::u16string(80, u'长');  // 240 bytes each
    JobState state;
    Converted(state, deep + u"/a.png", "a");
    const SummaryText one = PublishAll(state);
    EXPECT_EQ(one.body, u"全部转换成功，共 1 个文件。\n\n已生成：\n" + root + deep + u"/a.pdf");
    EXPECT_GT(one.body.size(), 1023u);

    JobState failing;
    for (int i = 0; i < 40; ++i)
        failing.report.failed.push_back({FormatText(u"/in/%02d", {i}) + std::u16string(60, u'x') + u".zip", u"不支持的文件类型"});
    // There are no items to place, so this only composes the summary from the recorded failures.
    const SummaryText many = PublishAll(failing);
    EXPECT_EQ(many.title, u"转换失败");  // nothing succeeded
    // Entry 39 is the last of the 40, so finding it whole shows that the list was not cut at its
    // end.
    EXPECT_NE(many.body.find(u"39" + std::u16string(60, u'x') + u".zip  (不支持的文件类型)\n"), std::u16string::npos);
    EXPECT_GT(many.body.size(), 40u * 60u);
}

}  // namespace
}  // namespace quillet
