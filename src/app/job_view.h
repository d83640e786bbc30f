#pragma once
// Draws the window controller's job state (JobLook): while a job runs the
// convert button reads "取消转换" and cancels, the list, its buttons and the
// options are locked (the job works on its own copy of them), a thin progress
// bar at the right end of the status line shows i/N while the files are
// converted and runs without end while they are merged, and the row being
// converted is marked. Idle, the bar is hidden and everything is as built.
class QProgressBar;
class QWidget;

namespace quillet {

struct Controls;
struct JobLook;

class JobView {
public:
    JobView(const Controls& controls, QWidget* window);

    void Show(const JobLook& look);
    QProgressBar* Bar() const { return bar_; }

private:
    const Controls& controls_;
    QProgressBar* bar_;
};

}  // namespace quillet
