#pragma once
// The behaviour of the main window, the same on both systems: the list
// commands and their status texts, the checks before a job, starting,
// cancelling and closing during a job, the progress, and the summary. A
// window (WindowView) draws what this hands it and passes the user's
// actions in; the worker's reports reach it through the window's event loop
// (JobProgress, JobDone), so everything here runs on the window's thread.
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "filelist/file_list.h"
#include "job/conversion_worker.h"
#include "platform/cancel_token.h"
#include "window/list_menu.h"
#include "window/output_place.h"
#include "window/settings_file.h"
#include "window/window_view.h"

namespace quillet {

class WindowController {
public:
    // `reporter` posts the worker's reports to the window's event loop; both
    // must outlive the controller.
    WindowController(WindowView& view, JobReporter& reporter);
    // A job still running is cancelled and waited for.
    ~WindowController();
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    // The saved list, as saved (no sorting, repeats dropped), with its count
    // in the status line.
    void Restore(const AppSettings& settings);
    void ShowStatus(const std::u16string& text);

    // The list commands. `selected`: the rows selected now, ascending.
    // The open-file dialog's files, sorted by name (natural order).
    void AddFiles(const std::vector<std::u16string>& paths);
    // Files in the order given (the program's arguments); folders expanded.
    void AddGivenFiles(const std::vector<std::u16string>& paths);
    void AddFolder(const std::u16string& folder);
    void FilesDropped(const std::vector<std::u16string>& paths);
    void RemoveSelected(const std::vector<int>& selected);
    void ClearList();
    void MoveSelected(MoveDirection direction, const std::vector<int>& selected);
    // Moves `rows` in front of row `before` (counted before the move), as a
    // drag of rows does; they stay selected.
    void MoveRowsBefore(const std::vector<int>& rows, int before);
    void OpenRow(int row);
    void OpenRowFolder(int row);
    // Puts the whole list in `order` (the context menu's 按名称排序,
    // 按修改时间排序, 倒序); the selected entries stay selected.
    void Reorder(ListOrder order, const std::vector<int>& selected);
    // A command of the list's context menu (window/list_menu.h), chosen
    // with the pointer over `row` (-1: none).
    void ListMenuChosen(ListMenuCommand command, int row, const std::vector<int>& selected);

    // The output-place control: results go to `folder` (empty: beside
    // their sources); the window shows it.
    void SetOutputFolder(const std::u16string& folder);
    // The user picked item `index` of the control; 选择文件夹… asks for a
    // folder and, when none is chosen, leaves the place as it was.
    void OutputPlacePicked(int index);
    const std::u16string& OutputFolder() const { return outputPlace_.Folder(); }

    // The convert button: starts a job with `options` (the output folder is
    // the controller's own), or cancels the running one.
    void ConvertPressed(const JobOptions& options);
    // Esc: cancels a running job; nothing otherwise.
    void CancelPressed();
    // The user asks to close the window: true when it may close now. During
    // a job it asks "正在转换，是否取消并退出？" and, on 是, closes the window
    // (CloseSoon) once the job has stopped.
    bool CloseRequested();

    // The worker's reports, as the window's event loop delivers them.
    void JobProgress(const std::u16string& text);
    void JobDone(const JobOutcome& outcome);

    const FileList& List() const { return list_; }
    const JobLook& Look() const { return look_; }
    // A job is running or its summary is still open.
    bool Busy() const { return look_.phase != JobLook::Phase::Idle; }
    // What closing would save, but the window's own parts (position,
    // always-on-top), which the caller fills in; the output folder is the
    // controller's own.
    SettingsSnapshot Snapshot(const JobOptions& options) const;

private:
    void AddAndReport(const std::vector<std::u16string>& batch, BatchOrder order);
    void ReportAdded(const AddResult& result);
    void ShowList();
    void StartJob(const JobOptions& options);
    void Cancel();
    void ShowLook();
    void Notify(const std::u16string& caption, const std::u16string& text, BoxIcon icon);
    void Open(const std::u16string& path, bool folder);

    WindowView& view_;
    JobReporter& reporter_;
    FileList list_;
    OutputPlace outputPlace_;
    JobLook look_;
    std::thread worker_;
    // The running job's cancel request; a fresh one for each job, kept until
    // its thread has been joined.
    std::unique_ptr<CancelToken> cancel_;
    bool quitAfterJob_ = false;  // 是 to the question: close once the job has stopped
    // While the question is open, the job's end waits here, so that the
    // answer decides between closing and the summary.
    bool asking_ = false;
    std::optional<JobOutcome> doneWhileAsking_;
};

}  // namespace quillet
