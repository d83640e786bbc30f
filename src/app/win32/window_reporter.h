#pragma once
// The conversion worker's way to the main window: each report becomes a
// posted message whose text the window takes over.
#include <windows.h>

#include "job/conversion_worker.h"

namespace quillet::win32 {

class WindowReporter : public JobReporter {
public:
    explicit WindowReporter(HWND window) : window_(window) {}
    // WM_APP_PROGRESS with the line.
    void PostProgress(std::u16string text) override;
    // WM_APP_JOB_DONE with the outcome.
    void PostJobDone(std::u16string text, const JobOutcome& outcome) override;

private:
    HWND window_;
};

}  // namespace quillet::win32
