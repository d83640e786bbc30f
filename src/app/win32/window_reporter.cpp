#include "app/win32/window_reporter.h"

#include "app/win32/window_messages.h"

namespace quillet::win32 {

void WindowReporter::PostProgress(std::u16string text) {
    PostOwned(window_, WM_APP_PROGRESS, new std::u16string(std::move(text)));
}

void WindowReporter::PostJobDone(std::u16string, const JobOutcome& outcome) {
    PostOwned(window_, WM_APP_JOB_DONE, new JobOutcome(outcome));
}

}  // namespace quillet::win32
