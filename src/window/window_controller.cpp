#include "window/window_controller.h"

#include "filelist/path_helpers.h"
#include "platform/files.h"
#include "window/merge_name_check.h"
#include "window/progress_step.h"

namespace quillet {
namespace {

using Phase = JobLook::Phase;

constexpr char16_t kNotice[] = u"提示";

// Joined to an add's status text when folders held results of an earlier job.
std::u16string EarlierResultsText(int count) {
    return FormatText(u"；跳过了 %d 个此前转换生成的 PDF", {count});
}

}  // namespace

WindowController::WindowController(WindowView& view, JobReporter& reporter) : view_(view), reporter_(reporter) {}

WindowController::~WindowController() {
    // The worker posts to the window; it must be finished before the window
    // goes. Its remaining reports are dropped with the window.
    if (worker_.joinable()) {
        if (cancel_) cancel_->Cancel();
        worker_.join();
    }
}

void WindowController::ShowStatus(const std::u16string& text) { view_.ShowStatus(text); }

void WindowController::ShowList() { view_.ShowRows(list_.Entries()); }

void WindowController::Restore(const AppSettings& settings) {
    if (settings.files.empty()) return;
    for (const std::u16string& path : settings.files) list_.AppendRestored(path);
    ShowList();
    ShowStatus(FormatText(u"已恢复上次的 %d 个文件（如不需要，点“清空列表”）", {list_.Size()}));
}

void WindowController::Notify(const std::u16string& caption, const std::u16string& text, BoxIcon icon) {
    view_.ShowNotice({caption, text, icon});
}

void WindowController::AddAndReport(const std::vector<std::u16string>& batch, BatchOrder order) {
    ReportAdded(list_.AddPaths(batch, order));
}

void WindowController::ReportAdded(const AddResult& result) {
    ShowList();
    std::u16string text = result.added <= 0
                              ? std::u16string(u"没有新增文件（已在列表中，或不是支持的类型）")
                              : FormatText(u"已添加 %d 个文件，列表共 %d 个", {result.added, list_.Size()});
    if (result.earlierResults > 0) text += EarlierResultsText(result.earlierResults);
    ShowStatus(text);
}

void WindowController::AddFiles(const std::vector<std::u16string>& paths) {
    if (!paths.empty()) AddAndReport(paths, BatchOrder::ByName);
}

void WindowController::AddGivenFiles(const std::vector<std::u16string>& paths) {
    if (!paths.empty()) AddAndReport(paths, BatchOrder::AsGiven);
}

void WindowController::AddFolder(const std::u16string& folder) {
    const FolderFiles found = ScanFolder(folder);
    if (found.files.empty()) {
        Notify(kNotice,
               found.earlierResults > 0
                   ? FormatText(u"该文件夹中只有此前转换生成的 PDF（%d 个），已跳过；如需加入，请用“添加文件”选择它们。",
                                {found.earlierResults})
                   : std::u16string(u"该文件夹中没有可转换的文件。"),
               BoxIcon::Information);
        return;
    }
    AddAndReport({folder}, BatchOrder::AsGiven);
}

void WindowController::FilesDropped(const std::vector<std::u16string>& paths) {
    // Each dropped folder contributes its files in its place; nothing else
    // is sorted, so the drop's own order stays.
    const AddResult result = list_.AddPaths(paths, BatchOrder::AsGiven);
    if (result.found == 0 && result.earlierResults == 0) {
        ShowStatus(u"拖入的内容里没有可转换的文件（支持 jpg/jpeg/png/bmp/gif/tif/tiff、doc/docx/rtf/txt、ppt/pptx、pdf）");
        return;
    }
    ReportAdded(result);
}

// Every command that changes the count says so, so that no count shown in
// the status line is ever out of date.
void WindowController::RemoveSelected(const std::vector<int>& selected) {
    const std::size_t before = list_.Size();
    list_.RemoveSelected(selected);
    const std::size_t removed = before - list_.Size();
    if (removed == 0) return;
    ShowList();
    if (list_.Empty()) {
        ShowStatus(std::u16string(kInitialStatus));
    } else {
        ShowStatus(FormatText(u"已移除 %d 个文件，列表共 %d 个", {removed, list_.Size()}));
    }
}

void WindowController::ClearList() {
    list_.Clear();
    ShowList();
    ShowStatus(std::u16string(kInitialStatus));
}

void WindowController::MoveSelected(MoveDirection direction, const std::vector<int>& selected) {
    if (list_.Empty() || selected.empty()) return;
    const std::vector<int> selectAfter = list_.MoveSelected(direction, selected);
    ShowList();
    if (selectAfter.empty()) return;
    // The moved rows lead when they go up, trail when they go down.
    const bool upwards = direction == MoveDirection::Up || direction == MoveDirection::Top;
    view_.ShowSelection(selectAfter, upwards ? selectAfter.front() : selectAfter.back());
}

void WindowController::MoveRowsBefore(const std::vector<int>& rows, int before) {
    const std::vector<std::u16string>& entries = list_.Entries();
    const int count = static_cast<int>(entries.size());
    std::vector<bool> moving(entries.size(), false);
    for (int row : rows)
        if (row >= 0 && row < count) moving[static_cast<std::size_t>(row)] = true;
    // Unmoved rows ahead of the drop place, the moved rows in their order,
    // then the other unmoved rows.
    std::vector<std::u16string> ahead, moved, after;
    for (int row = 0; row < count; ++row) {
        const std::u16string& entry = entries[static_cast<std::size_t>(row)];
        if (moving[static_cast<std::size_t>(row)]) {
            moved.push_back(entry);
        } else if (row < before) {
            ahead.push_back(entry);
        } else {
            after.push_back(entry);
        }
    }
    if (moved.empty()) return;
    const int first = static_cast<int>(ahead.size());
    // The entries are the list's own, so none is dropped as a repeat.
    list_.Clear();
    for (const auto* part : {&ahead, &moved, &after})
        for (const std::u16string& entry : *part) list_.AppendRestored(entry);
    ShowList();
    std::vector<int> selectAfter;
    for (int i = 0; i < static_cast<int>(moved.size()); ++i) selectAfter.push_back(first + i);
    view_.ShowSelection(selectAfter, first);
}

void WindowController::Open(const std::u16string& path, bool folder) {
    if (GetEntryType(path) != (folder ? EntryType::Directory : EntryType::File)) {
        Notify(kNotice, FormatText(u"找不到：\n%s", {path}), BoxIcon::Warning);
        return;
    }
    if (!view_.OpenPath(path)) Notify(kNotice, FormatText(u"没有能打开它的程序：\n%s", {path}), BoxIcon::Warning);
}

void WindowController::OpenRow(int row) {
    if (row >= 0 && row < static_cast<int>(list_.Size())) Open(list_.Entries()[static_cast<std::size_t>(row)], false);
}

void WindowController::OpenRowFolder(int row) {
    if (row >= 0 && row < static_cast<int>(list_.Size()))
        Open(PathParent(list_.Entries()[static_cast<std::size_t>(row)]), true);
}

void WindowController::Reorder(ListOrder order, const std::vector<int>& selected) {
    if (list_.Size() < 2) return;
    const std::vector<int> selectAfter = list_.Reorder(order, selected);
    ShowList();
    if (!selectAfter.empty()) view_.ShowSelection(selectAfter, selectAfter.front());
    const char16_t* done = order == ListOrder::ByName       ? u"已按名称排序，列表共 %d 个"
                           : order == ListOrder::ByModified ? u"已按修改时间排序（从旧到新），列表共 %d 个"
                                                            : u"已倒序排列，列表共 %d 个";
    ShowStatus(FormatText(done, {list_.Size()}));
}

void WindowController::ListMenuChosen(ListMenuCommand command, int row, const std::vector<int>& selected) {
    switch (command) {
        case kMenuOpen: OpenRow(row); break;
        case kMenuOpenFolder: OpenRowFolder(row); break;
        case kMenuRemove: RemoveSelected(selected); break;
        case kMenuToTop: MoveSelected(MoveDirection::Top, selected); break;
        case kMenuToBottom: MoveSelected(MoveDirection::Bottom, selected); break;
        case kMenuSortByName: Reorder(ListOrder::ByName, selected); break;
        case kMenuSortByModified: Reorder(ListOrder::ByModified, selected); break;
        case kMenuReverse: Reorder(ListOrder::Reversed, selected); break;
    }
}

void WindowController::ShowLook() { view_.ShowJob(look_); }

void WindowController::SetOutputFolder(const std::u16string& folder) {
    outputPlace_.Set(folder);
    view_.ShowOutputPlace(outputPlace_.Items(), outputPlace_.Selected());
}

void WindowController::OutputPlacePicked(int index) {
    if (outputPlace_.AsksForFolder(index)) {
        if (const std::optional<std::u16string> folder = view_.AskForOutputFolder(outputPlace_.Folder()))
            outputPlace_.Set(*folder);
    } else {
        outputPlace_.Pick(index);
    }
    view_.ShowOutputPlace(outputPlace_.Items(), outputPlace_.Selected());
}

void WindowController::ConvertPressed(const JobOptions& options) {
    switch (look_.phase) {
    case Phase::Idle: StartJob(options); break;
    case Phase::Running: Cancel(); break;
    case Phase::Cancelling:
    case Phase::Summary: break;  // the button is disabled then
    }
}

void WindowController::CancelPressed() {
    if (look_.phase == Phase::Running) Cancel();
}

void WindowController::StartJob(const JobOptions& chosen) {
    if (list_.Empty()) {
        Notify(kNotice, u"请先添加需要转换的文件！", BoxIcon::Warning);
        return;
    }
    JobOptions options = LimitedOptions(chosen);
    options.outputFolder = outputPlace_.Folder();
    if (!options.outputFolder.empty() && GetEntryType(options.outputFolder) != EntryType::Directory) {
        Notify(kNotice, FormatText(u"输出文件夹不存在：\n%s\n请重新选择输出位置。", {options.outputFolder}),
               BoxIcon::Warning);
        return;
    }
    if (options.merge) {
        // Refused now rather than failing once every file is converted.
        const std::u16string problem = MergeNameProblem(options.mergeName);
        if (!problem.empty()) {
            Notify(kNotice, problem, BoxIcon::Warning);
            return;
        }
    }
    auto job = std::make_unique<ConvertJob>();
    static_cast<JobOptions&>(*job) = options;
    job->files = list_.Entries();

    if (worker_.joinable()) worker_.join();  // a finished job's thread
    cancel_ = std::make_unique<CancelToken>();
    look_ = JobLook{Phase::Running, 0, static_cast<int>(job->files.size()), -1};
    ShowStatus(u"正在处理，请稍候...");
    ShowLook();
    if (!StartConversionThread(job, reporter_, worker_, *cancel_)) {
        look_ = JobLook{};
        ShowLook();
        ShowStatus(u"就绪");
        Notify(u"错误", u"无法创建工作线程。", BoxIcon::Error);
    }
}

void WindowController::Cancel() {
    if (look_.phase != Phase::Running) return;
    cancel_->Cancel();
    look_.phase = Phase::Cancelling;
    ShowLook();
    ShowStatus(u"正在取消，请稍候...");
}

void WindowController::JobProgress(const std::u16string& text) {
    // Once cancelled, the status line says so until the job has stopped.
    if (look_.phase != Phase::Running) return;
    ShowStatus(text);
    const ProgressStep step = ParseProgress(text);
    if (step.kind == ProgressStep::Converting) {
        look_.progressValue = step.index;
        look_.progressMaximum = step.count;
        look_.activeRow = step.index - 1;
    } else if (step.kind == ProgressStep::Merging) {
        look_.progressValue = 0;
        look_.progressMaximum = 0;  // no end known: the bar runs to and fro
        look_.activeRow = -1;
    }
    ShowLook();
}

void WindowController::JobDone(const JobOutcome& outcome) {
    if (!look_.JobRunning()) return;
    if (asking_) {
        doneWhileAsking_ = outcome;
        return;
    }
    // The worker reported this as its last act; its thread is about to end.
    if (worker_.joinable()) worker_.join();
    ShowStatus(u"就绪");
    look_ = JobLook{Phase::Summary};
    if (quitAfterJob_) {
        // The user chose to cancel and quit: no summary, just the close.
        quitAfterJob_ = false;
        look_ = JobLook{};
        ShowLook();
        view_.CloseSoon();
        return;
    }
    ShowLook();
    const SummaryBox box = MakeSummaryBox(outcome);
    const SummaryAnswer answer = view_.ShowSummary(box);
    look_ = JobLook{};
    ShowLook();
    // The box has closed by now, so a failure to open shows its own box.
    if (answer == SummaryAnswer::OpenFile && !box.openFile.empty()) Open(box.openFile, false);
    if (answer == SummaryAnswer::OpenFolder && !box.openFolder.empty()) Open(box.openFolder, true);
}

bool WindowController::CloseRequested() {
    if (look_.phase == Phase::Idle) return true;
    // The summary box is the job's own answer and closes first; a close
    // already agreed waits for the job to stop.
    if (look_.phase == Phase::Summary || quitAfterJob_ || asking_) return false;
    asking_ = true;
    const bool quit = view_.AskYesNo(kNotice, u"正在转换，是否取消并退出？");
    asking_ = false;
    if (quit) quitAfterJob_ = true;
    if (doneWhileAsking_) {
        // The job ended while the question was open: 是 closes without a
        // summary, 否 shows the summary as usual.
        JobOutcome outcome = std::move(*doneWhileAsking_);
        doneWhileAsking_.reset();
        JobDone(outcome);
    } else if (quit) {
        Cancel();
    }
    return false;
}

SettingsSnapshot WindowController::Snapshot(const JobOptions& options) const {
    SettingsSnapshot state;
    state.options = LimitedOptions(options);
    state.options.outputFolder = outputPlace_.Folder();
    state.files = list_.Entries();
    return state;
}

}  // namespace quillet
