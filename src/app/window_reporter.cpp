/*
 * Wraps each report in a heap event and queues it for the window; postEvent takes ownership, so
 * nothing is deleted here.
 */
#include "app/window_reporter.h"

#include <QCoreApplication>

#include "app/app_events.h"

namespace quillet {

void WindowReporter::PostProgress(std::u16string text) {
    QCoreApplication::postEvent(window_, new TextEvent(WM_APP_PROGRESS, std::move(text)));
}

void WindowReporter::PostJobDone(std::u16string text, const JobOutcome& outcome) {
    QCoreApplication::postEvent(window_, new JobDoneEvent(std::move(text), outcome));
}

}  // namespace quillet
