#pragma once
// The one window of the program: a fixed 780 x 580 client area (shrunk as a
// whole on a screen too small for it) with the sixteen controls, the file
// list behind the list box, the drop targets, the running job with its
// cancel request, and the settings it saves when it closes. What each part
// does lives in its own class; this one wires them together.
#include <QWidget>

#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "app/controls.h"
#include "app/file_list_view.h"
#include "app/job_view.h"
#include "app/settings_file.h"
#include "filelist/file_list.h"
#include "job/conversion_worker.h"
#include "platform/cancel_token.h"

namespace quillet {

class DropTarget;
class WindowReporter;

class MainWindow : public QWidget {
public:
    // Builds the controls, registers the drop targets and applies `settings`
    // (options, merge name, restored list). The position is the caller's.
    explicit MainWindow(const AppSettings& settings);
    ~MainWindow() override;

    const FileList& List() const { return list_; }
    const Controls& Ui() const { return controls_; }
    bool Busy() const { return busy_; }
    bool DropHighlight() const { return dropHighlight_; }

    // Files the program was started with, or that a later start handed over:
    // one batch, added as the add buttons add (folders expanded, repeats
    // dropped), with the result in the status line.
    void AddFilesFromDesktop(const std::vector<std::u16string>& files);
    // Shows the window in front of the others, restored if it was minimised.
    void ComeToFront();

    // The handler of the convert button while no job runs: checks, builds
    // the job, starts it.
    void StartConversion();
    // The handler of the convert button ("取消转换") while a job runs: asks
    // the job to stop at its next safe point.
    void CancelConversion();
    // Tints the list while a drag that carries files is over it or the window.
    void SetDropHighlight(bool on);

    // Shrinks the whole window (controls and font) when it does not fit
    // `available` with its frame; a window that fits keeps the table's
    // geometry. Done by itself when the window is first shown.
    void FitInto(const QRect& available);
    double Scale() const { return scale_; }

    // What closing the window would save now.
    SettingsSnapshot Snapshot() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ConnectCommands();
    void RegisterDropTargets();
    void RevokeDropTargets();
    void ApplySettings(const AppSettings& settings);
    void ApplyAlwaysOnTop(bool on);
    void FitToScreen();
    const std::u16string* EntryAt(int row) const;  // null outside the list
    void OpenRow(int row);
    void OpenRowFolder(int row);
    void OnProgress(const std::u16string& text);
    void OnJobDone(const std::u16string& text, const JobOutcome& outcome);
    bool AskCancelAndQuit();
    void OnFilesDropped(const std::vector<std::u16string>& paths);
    void SetStatus(const std::u16string& text);

    Controls controls_;
    FileList list_;
    FileListView view_;
    JobView jobView_;
    std::unique_ptr<WindowReporter> reporter_;
    std::thread worker_;
    // The running job's cancel request; a fresh one for each job, kept until
    // its thread has been joined.
    std::unique_ptr<CancelToken> cancel_;
    bool busy_ = false;
    bool quitAfterJob_ = false;  // closing was asked for and the job cancelled
    // While the cancel-and-quit question is open, the end of the job waits
    // here, so that the answer decides between closing and the summary.
    bool askingToQuit_ = false;
    std::optional<std::pair<std::u16string, JobOutcome>> doneWhileAsking_;
    double scale_ = 1.0;         // of the table's geometry, below 1 on a screen too small
    bool shownOnce_ = false;
    bool dropHighlight_ = false;
    DropTarget* windowDropTarget_ = nullptr;
    DropTarget* listDropTarget_ = nullptr;
};

}  // namespace quillet
