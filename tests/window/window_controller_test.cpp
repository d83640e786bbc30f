// The window controller against a recording window: the status texts of the
// list commands, the checks before a job, a job from start to summary, the
// cancel, and closing during a job. The worker's reports are delivered to
// the controller one by one, as a window's event loop would.
#include "window/window_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

#include "fixture_bytes.h"
#include "filelist/path_helpers.h"
#include "make_folders.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

using Phase = JobLook::Phase;
using test::MinimalPdf;
using test::TinyPng;

// The worker's reports, queued as posted events would be.
class QueuedReporter : public JobReporter {
public:
    using Report = std::variant<std::u16string, JobOutcome>;
    void PostProgress(std::u16string text) override { Push(std::move(text)); }
    void PostJobDone(std::u16string, const JobOutcome& outcome) override { Push(outcome); }

    // Waits for the next report (generously bounded); false when none came.
    bool Next(Report& report) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!arrived_.wait_for(lock, std::chrono::minutes(2), [&] { return !queue_.empty(); })) return false;
        report = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }

private:
    void Push(Report report) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(report));
        }
        arrived_.notify_one();
    }
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Report> queue_;
};

class RecordingView : public WindowView {
public:
    void ShowStatus(const std::u16string& text) override { status = text; }
    void ShowRows(const std::vector<std::u16string>& shown) override { rows = shown; }
    void ShowSelection(const std::vector<int>& shown, int) override { selection = shown; }
    void ShowJob(const JobLook& shown) override { looks.push_back(shown); }
    void ShowOutputPlace(const std::vector<std::u16string>& items, int selected) override {
        placeItems = items;
        placeSelected = selected;
    }
    std::optional<std::u16string> AskForOutputFolder(const std::u16string& start) override {
        folderAskedAt.push_back(start);
        return folderAnswer;
    }
    void ShowNotice(const Notice& notice) override { notices.push_back(notice); }
    bool AskYesNo(const std::u16string&, const std::u16string& text) override {
        questions.push_back(text);
        if (whileAsking) whileAsking();
        return answerYes;
    }
    SummaryAnswer ShowSummary(const SummaryBox& box) override {
        summaries.push_back(box);
        return summaryAnswer;
    }
    bool OpenPath(const std::u16string& path) override {
        opened.push_back(path);
        return true;
    }
    void CloseSoon() override { ++closes; }

    std::u16string status;
    std::vector<std::u16string> rows;
    std::vector<int> selection;
    std::vector<JobLook> looks;
    std::vector<Notice> notices;
    std::vector<std::u16string> questions;
    std::vector<SummaryBox> summaries;
    std::vector<std::u16string> opened;
    std::vector<std::u16string> placeItems;
    int placeSelected = -1;
    std::vector<std::u16string> folderAskedAt;
    std::optional<std::u16string> folderAnswer;
    int closes = 0;
    bool answerYes = false;
    SummaryAnswer summaryAnswer = SummaryAnswer::Ok;
    std::function<void()> whileAsking;
};

class WindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-controller-test-");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        controller.reset();  // joins a job still running
        RemoveTree(folder);
    }
    void Make(std::initializer_list<const char16_t*> names, const std::string& bytes = MinimalPdf(1)) {
        for (const char16_t* name : names) ASSERT_TRUE(WriteNewFile(folder + name, bytes));
    }
    // Delivers the worker's reports until its end has been handled.
    bool RunJob(const std::function<void(const std::u16string&)>& onProgress = {}) {
        for (QueuedReporter::Report report; reporter.Next(report);) {
            if (auto* text = std::get_if<std::u16string>(&report)) {
                controller->JobProgress(*text);
                if (onProgress) onProgress(*text);
            } else {
                controller->JobDone(std::get<JobOutcome>(report));
                return true;
            }
        }
        return false;
    }

    std::u16string folder;
    RecordingView view;
    QueuedReporter reporter;
    std::unique_ptr<WindowController> controller = std::make_unique<WindowController>(view, reporter);
};

// Every command that changes the count says so; moves keep the status.
TEST_F(WindowControllerTest, ListCommandsKeepTheStatusTrue) {
    Make({u"a.pdf", u"b.pdf", u"c.pdf", u"d.pdf"});
    AppSettings saved;
    saved.files = {folder + u"b.pdf", folder + u"a.pdf"};
    controller->Restore(saved);
    EXPECT_EQ(ToUtf8(view.status), "已恢复上次的 2 个文件（如不需要，点“清空列表”）");
    controller->AddFiles({folder + u"d.pdf", folder + u"c.pdf", folder + u"a.pdf"});
    EXPECT_EQ(ToUtf8(view.status), "已添加 2 个文件，列表共 4 个");
    EXPECT_EQ(view.rows, (std::vector<std::u16string>{folder + u"b.pdf", folder + u"a.pdf", folder + u"c.pdf",
                                                     folder + u"d.pdf"}));
    controller->AddFiles({folder + u"a.pdf"});
    EXPECT_EQ(ToUtf8(view.status), "没有新增文件（已在列表中，或不是支持的类型）");
    controller->MoveSelected(MoveDirection::Top, {3});
    EXPECT_EQ(view.rows.front(), folder + u"d.pdf");
    EXPECT_EQ(view.selection, std::vector<int>{0});
    EXPECT_EQ(ToUtf8(view.status), "没有新增文件（已在列表中，或不是支持的类型）");
    controller->RemoveSelected({0, 2});
    EXPECT_EQ(ToUtf8(view.status), "已移除 2 个文件，列表共 2 个");
    controller->RemoveSelected({});
    EXPECT_EQ(ToUtf8(view.status), "已移除 2 个文件，列表共 2 个");
    controller->ClearList();
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(ToUtf8(view.status), "就绪：拖入文件或点击“添加文件”");
    controller->FilesDropped({folder + u"gone"});
    EXPECT_EQ(ToUtf8(view.status).rfind("拖入的内容里没有可转换的文件", 0), 0u);
}

// Refused before any job: an empty list, a merge name the system cannot take.
TEST_F(WindowControllerTest, ChecksBeforeAJob) {
    controller->ConvertPressed(JobOptions{});
    Make({u"a.pdf"});
    controller->AddFiles({folder + u"a.pdf"});
    JobOptions options;
    options.merge = true;
    options.mergeName = u"a/b";
    controller->ConvertPressed(options);
    ASSERT_EQ(view.notices.size(), 2u);
    EXPECT_EQ(ToUtf8(view.notices[0].caption), "提示");
    EXPECT_EQ(ToUtf8(view.notices[0].text), "请先添加需要转换的文件！");
    EXPECT_EQ(ToUtf8(view.notices[1].caption), "提示");
    EXPECT_EQ(view.notices[1].icon, BoxIcon::Warning);
    EXPECT_FALSE(controller->Busy());
    EXPECT_TRUE(view.looks.empty());
    // Without merging the name plays no part.
    options.merge = false;
    controller->ConvertPressed(options);
    EXPECT_TRUE(controller->Busy());
    ASSERT_TRUE(RunJob());
}

// A merge from start to summary: the look follows the job, the summary box is
// the outcome's, and 打开文件 opens the merged file.
TEST_F(WindowControllerTest, AJobFromStartToSummary) {
    Make({u"a.pdf", u"c.pdf"});
    Make({u"b.pdf"}, "not a PDF");
    controller->AddFiles({folder + u"a.pdf", folder + u"b.pdf", folder + u"c.pdf"});
    view.summaryAnswer = SummaryAnswer::OpenFile;
    JobOptions options;
    options.merge = true;
    options.mergeName = u"汇总";
    controller->ConvertPressed(options);
    ASSERT_FALSE(view.looks.empty());
    EXPECT_EQ(view.looks.back().phase, Phase::Running);
    EXPECT_EQ(view.looks.back().progressMaximum, 3);
    EXPECT_FALSE(view.looks.back().ListEnabled());
    EXPECT_TRUE(view.looks.back().ConvertEnabled());
    EXPECT_EQ(ToUtf8(view.status), "正在处理，请稍候...");
    std::vector<std::string> seen;
    ASSERT_TRUE(RunJob([&](const std::u16string&) {
        const JobLook& look = view.looks.back();
        seen.push_back(std::to_string(look.progressValue) + "/" + std::to_string(look.progressMaximum) + " row " +
                       std::to_string(look.activeRow));
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"1/3 row 0", "2/3 row 1", "3/3 row 2", "0/0 row -1"}));
    ASSERT_EQ(view.summaries.size(), 1u);
    const SummaryBox& box = view.summaries[0];
    EXPECT_EQ(ToUtf8(box.title), "合并完成");
    EXPECT_EQ(box.icon, BoxIcon::Warning);  // one input was skipped
    EXPECT_NE(ToUtf8(box.body).find("b.pdf  (不是PDF文件)"), std::string::npos) << ToUtf8(box.body);
    EXPECT_NE(ToUtf8(box.details).find("[PdfMerger]"), std::string::npos);
    EXPECT_EQ(box.openFile, folder + u"汇总_合并.pdf");
    EXPECT_EQ(box.openFolder, folder);
    EXPECT_EQ(view.opened, std::vector<std::u16string>{folder + u"汇总_合并.pdf"});
    EXPECT_EQ(ToUtf8(view.status), "就绪");
    EXPECT_EQ(view.looks[view.looks.size() - 2].phase, Phase::Summary);  // the button waits for the box
    EXPECT_EQ(view.looks.back().phase, Phase::Idle);
    EXPECT_FALSE(controller->Busy());
}

// The convert button during a job cancels; the request cannot be taken back.
TEST_F(WindowControllerTest, CancelDuringAJob) {
    std::vector<std::u16string> files;
    for (int i = 1; i <= 200; ++i) {
        files.push_back(folder + FormatText(u"%03d.png", {i}));
        ASSERT_TRUE(WriteNewFile(files.back(), TinyPng()));
    }
    controller->AddFiles(files);
    controller->ConvertPressed(JobOptions{});
    controller->ConvertPressed(JobOptions{});
    EXPECT_EQ(view.looks.back().phase, Phase::Cancelling);
    EXPECT_FALSE(view.looks.back().ConvertEnabled());
    EXPECT_EQ(ToUtf8(view.status), "正在取消，请稍候...");
    ASSERT_TRUE(RunJob([&](const std::u16string&) { EXPECT_EQ(ToUtf8(view.status), "正在取消，请稍候..."); }));
    ASSERT_EQ(view.summaries.size(), 1u);
    EXPECT_EQ(ToUtf8(view.summaries[0].title), "已取消");
    EXPECT_TRUE(view.questions.empty());
}

// Closing during a job asks first. 否: the job goes on to its summary. 是:
// it stops and the window closes without a summary; the same when the job
// ends while the question is open.
TEST_F(WindowControllerTest, ClosingDuringAJob) {
    Make({u"a.pdf"});
    controller->AddFiles({folder + u"a.pdf"});
    EXPECT_TRUE(controller->CloseRequested());  // idle: at once

    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "是" : "否");
        view.summaries.clear();
        view.closes = 0;
        view.answerYes = yes;
        controller->ConvertPressed(JobOptions{});
        EXPECT_FALSE(controller->CloseRequested());
        ASSERT_EQ(ToUtf8(view.questions.back()), "正在转换，是否取消并退出？");
        ASSERT_TRUE(RunJob());
        EXPECT_EQ(view.summaries.size(), yes ? 0u : 1u);
        EXPECT_EQ(view.closes, yes ? 1 : 0);
        EXPECT_FALSE(controller->Busy());
    }

    // The job's end arrives while the question is open.
    auto fresh = std::make_unique<WindowController>(view, reporter);
    controller = std::move(fresh);
    controller->AddFiles({folder + u"a.pdf"});
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "ends while asking, 是" : "ends while asking, 否");
        view.summaries.clear();
        view.closes = 0;
        view.answerYes = yes;
        view.whileAsking = [&] { RunJob(); };
        controller->ConvertPressed(JobOptions{});
        EXPECT_FALSE(controller->CloseRequested());
        view.whileAsking = nullptr;
        EXPECT_EQ(view.summaries.size(), yes ? 0u : 1u);
        EXPECT_EQ(view.closes, yes ? 1 : 0);
        EXPECT_FALSE(controller->Busy());
    }
}

// The order the user expects: the dialog's files by name in natural order,
// a drop in its own order with each folder's files (natural order) in its
// place, the program's arguments as given; the context menu's orders.
TEST_F(WindowControllerTest, OrdersOfAddingAndTheMenusSorts) {
    using Paths = std::vector<std::u16string>;
    const std::u16string sub = MakePrivateFolder(folder, u"图-");
    ASSERT_FALSE(sub.empty());
    Make({u"图10.pdf", u"图2.pdf", u"scan10.pdf", u"Scan11.pdf", u"scan9.pdf"});
    for (const char16_t* name : {u"p12.pdf", u"p1.pdf", u"p2.pdf"}) ASSERT_TRUE(WriteNewFile(sub + name, MinimalPdf(1)));

    controller->AddFiles({folder + u"图10.pdf", folder + u"scan10.pdf", folder + u"图2.pdf", folder + u"Scan11.pdf",
                          folder + u"scan9.pdf"});
    EXPECT_EQ(view.rows, (Paths{folder + u"scan9.pdf", folder + u"scan10.pdf", folder + u"Scan11.pdf",
                                folder + u"图2.pdf", folder + u"图10.pdf"}));
    controller->ClearList();
    controller->FilesDropped({folder + u"图10.pdf", sub, folder + u"scan9.pdf"});
    const Paths dropped = {folder + u"图10.pdf", sub + u"p1.pdf", sub + u"p2.pdf", sub + u"p12.pdf",
                           folder + u"scan9.pdf"};
    EXPECT_EQ(view.rows, dropped);
    controller->ClearList();
    controller->AddGivenFiles({folder + u"图10.pdf", folder + u"图2.pdf"});
    EXPECT_EQ(view.rows, (Paths{folder + u"图10.pdf", folder + u"图2.pdf"}));
    controller->ClearList();
    controller->AddFolder(sub);
    EXPECT_EQ(view.rows, (Paths{sub + u"p1.pdf", sub + u"p2.pdf", sub + u"p12.pdf"}));

    // The menu's orders act on the whole list; the selection follows its entries.
    controller->ClearList();
    controller->FilesDropped({folder + u"图10.pdf", sub, folder + u"scan9.pdf"});
    controller->ListMenuChosen(kMenuSortByName, -1, {0});
    EXPECT_EQ(view.rows, (Paths{sub + u"p1.pdf", sub + u"p2.pdf", sub + u"p12.pdf", folder + u"scan9.pdf",
                                folder + u"图10.pdf"}));
    EXPECT_EQ(view.selection, std::vector<int>{4});
    EXPECT_EQ(ToUtf8(view.status), "已按名称排序，列表共 5 个");
    controller->ListMenuChosen(kMenuReverse, 2, {4});
    EXPECT_EQ(view.rows.front(), folder + u"图10.pdf");
    EXPECT_EQ(view.selection, std::vector<int>{0});
    EXPECT_EQ(ToUtf8(view.status), "已倒序排列，列表共 5 个");
    controller->ListMenuChosen(kMenuSortByModified, -1, {});
    EXPECT_EQ(ToUtf8(view.status), "已按修改时间排序（从旧到新），列表共 5 个");
    controller->ListMenuChosen(kMenuToBottom, 0, {0});
    controller->ListMenuChosen(kMenuRemove, 0, {4});
    EXPECT_EQ(view.rows.size(), 4u);
    controller->ListMenuChosen(kMenuOpen, 1, {});
    EXPECT_EQ(view.opened, std::vector<std::u16string>{view.rows[1]});
}

// A folder added again leaves out what an earlier job wrote there, and says so.
TEST_F(WindowControllerTest, EarlierResultsAreLeftOutAndCounted) {
    Make({u"图1.pdf", u"图1(2).pdf", u"转换结果_合并.pdf"});
    ASSERT_TRUE(WriteNewFile(folder + u"图1.png", TinyPng()));
    controller->AddFolder(folder);
    EXPECT_EQ(view.rows, std::vector<std::u16string>{folder + u"图1.png"});
    EXPECT_EQ(ToUtf8(view.status), "已添加 1 个文件，列表共 1 个；跳过了 3 个此前转换生成的 PDF");
    const std::u16string merged = MakePrivateFolder(folder, u"merged-");
    ASSERT_TRUE(WriteNewFile(merged + u"汇总_合并.pdf", MinimalPdf(1)));
    controller->AddFolder(merged);
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(ToUtf8(view.notices[0].text),
              "该文件夹中只有此前转换生成的 PDF（1 个），已跳过；如需加入，请用“添加文件”选择它们。");
}

// The output place: 选择文件夹… asks for a folder (a cancel keeps the place);
// results and the merged file go there; a folder that has gone meanwhile is
// refused before the job.
TEST_F(WindowControllerTest, OutputPlaceChoosesTheFolderResultsGoTo) {
    const std::u16string out = MakePrivateFolder(folder, u"out-");
    ASSERT_FALSE(out.empty());
    controller->SetOutputFolder(u"");
    EXPECT_EQ(view.placeItems, (std::vector<std::u16string>{u"源文件旁", u"选择文件夹…"}));
    controller->OutputPlacePicked(1);  // cancelled
    EXPECT_EQ(view.folderAskedAt.size(), 1u);
    EXPECT_EQ(view.placeSelected, 0);
    EXPECT_TRUE(controller->OutputFolder().empty());
    view.folderAnswer = out;
    controller->OutputPlacePicked(1);
    EXPECT_EQ(view.placeItems, (std::vector<std::u16string>{u"源文件旁", out, u"选择文件夹…"}));
    EXPECT_EQ(view.placeSelected, 1);
    EXPECT_EQ(controller->OutputFolder(), out);
    EXPECT_EQ(controller->Snapshot(JobOptions{}).options.outputFolder, out);

    ASSERT_TRUE(WriteNewFile(folder + u"a.png", TinyPng()));
    ASSERT_TRUE(WriteNewFile(folder + u"b.png", TinyPng()));
    controller->AddFiles({folder + u"a.png", folder + u"b.png"});
    controller->ConvertPressed(JobOptions{});
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(GetEntryType(out + u"a.pdf"), EntryType::File);
    EXPECT_EQ(GetEntryType(out + u"b.pdf"), EntryType::File);
    EXPECT_EQ(GetEntryType(folder + u"a.pdf"), EntryType::None);
    JobOptions merge;
    merge.merge = true;
    controller->ConvertPressed(merge);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(GetEntryType(out + u"转换结果_合并.pdf"), EntryType::File);

    ASSERT_TRUE(RemoveTree(out));
    controller->ConvertPressed(JobOptions{});
    EXPECT_FALSE(controller->Busy());
    ASSERT_FALSE(view.notices.empty());
    EXPECT_EQ(view.notices.back().text, u"输出文件夹不存在：\n" + out + u"\n请重新选择输出位置。");
    controller->OutputPlacePicked(0);
    EXPECT_TRUE(controller->OutputFolder().empty());
}

}  // namespace
}  // namespace quillet
