#pragma once
// What the window controller asks of a window: to draw the state it hands
// over and to show the boxes it asks for. The Qt window and the Win32 window
// each implement it; neither decides anything itself.
#include <optional>
#include <string>
#include <vector>

#include "window/summary_box.h"

namespace quillet {

// How the window looks for the state of the job.
struct JobLook {
    enum class Phase {
        Idle,        // everything as built
        Running,     // the convert button reads "取消转换"; list, its buttons and the options are locked
        Cancelling,  // as Running, with the convert button disabled: a cancel cannot be taken back
        Summary,     // the job has ended and its summary is open: the convert button waits for it
    };
    Phase phase = Phase::Idle;
    // The progress bar, shown while Running or Cancelling: value of maximum;
    // maximum 0 while merging, when no end is known.
    int progressValue = 0;
    int progressMaximum = 1;
    int activeRow = -1;  // the row being converted, -1 for none

    bool JobRunning() const { return phase == Phase::Running || phase == Phase::Cancelling; }
    bool ConvertEnabled() const { return phase == Phase::Idle || phase == Phase::Running; }
    // The list, its buttons and the options can be changed.
    bool ListEnabled() const { return !JobRunning(); }
};

// A box for a refused action or a failure: caption "提示" or "错误".
struct Notice {
    std::u16string caption;
    std::u16string text;
    BoxIcon icon = BoxIcon::Warning;
};

class WindowView {
public:
    virtual ~WindowView() = default;

    virtual void ShowStatus(const std::u16string& text) = 0;
    // The list box anew, row for row; afterwards no row is selected.
    virtual void ShowRows(const std::vector<std::u16string>& rows) = 0;
    // Selects `rows` and scrolls `scrollTo` into view (-1: no scrolling).
    virtual void ShowSelection(const std::vector<int>& rows, int scrollTo) = 0;
    virtual void ShowJob(const JobLook& look) = 0;
    // The output-place control anew: its items, and the one selected.
    virtual void ShowOutputPlace(const std::vector<std::u16string>& items, int selected) = 0;

    // Modal boxes; each returns once the user has answered.
    virtual void ShowNotice(const Notice& notice) = 0;
    // 是 (true) or 否; 否 is the default answer.
    virtual bool AskYesNo(const std::u16string& caption, const std::u16string& text) = 0;
    virtual SummaryAnswer ShowSummary(const SummaryBox& box) = 0;
    // The folder dialog for the output folder, opened at `start` (empty: the
    // system's choice); none when it was cancelled.
    virtual std::optional<std::u16string> AskForOutputFolder(const std::u16string& start) = 0;

    // Hands a file or folder to the system's default program; false when
    // nothing could open it.
    virtual bool OpenPath(const std::u16string& path) = 0;
    // Closes the window on the next turn of its event loop (this may be
    // called from inside its close handling).
    virtual void CloseSoon() = 0;
};

}  // namespace quillet
