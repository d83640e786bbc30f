#pragma once
// How the window looks while a job runs. The convert button reads "取消转换"
// and cancels; the list and its buttons are disabled, because the job works
// on its own copy of the list; a thin progress bar at the right end of the
// status line shows i/N while the files are converted and runs without end
// while they are merged; the row being converted is marked. Idle, the bar is
// hidden and everything is as the window was built.
#include <QSize>

#include <string>

class QProgressBar;
class QWidget;

namespace quillet {

struct Controls;

class JobView {
public:
    JobView(const Controls& controls, QWidget* window);

    // A job of `fileCount` files has started.
    void Begin(int fileCount);
    // The worker's progress text, as the status line shows it.
    void ShowProgress(const std::u16string& text);
    // The user asked to cancel: the request cannot be taken back.
    void CancelRequested();
    // The job has ended: the idle look, except that the convert button stays
    // disabled while the summary is open.
    void End();
    // The summary has been dismissed: the convert button works again.
    void Ready();

    bool Running() const { return running_; }
    const QProgressBar* Bar() const { return bar_; }

private:
    void SetListEnabled(bool enabled);

    const Controls& controls_;
    QProgressBar* bar_;
    QSize statusSize_;  // the status line's size before the bar made room
    bool running_ = false;
};

}  // namespace quillet
