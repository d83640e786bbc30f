/*
 * Maps the three window messages to Qt event types and builds the events that carry them. The
 * constructors look their type up through AppEventType, which reads one table filled once per
 * process. A handler has to compare an event's type with AppEventType's result and not with the
 * raw message number, because Qt may have given out another one.
 */
#include "app/app_events.h"

namespace quillet {
namespace {

struct EventTypes {
    QEvent::Type progress;
    QEvent::Type jobDone;
    QEvent::Type filesDropped;
};

// Registered together on first use; thread-safe because the worker thread
// builds progress events too.
const EventTypes& Types() {
    static const EventTypes types{
        static_cast<QEvent::Type>(QEvent::registerEventType(WM_APP_PROGRESS)),
        static_cast<QEvent::Type>(QEvent::registerEventType(WM_APP_JOB_DONE)),
        static_cast<QEvent::Type>(QEvent::registerEventType(WM_APP_FILES_DROPPED)),
    };
    return types;
}

}  // namespace

QEvent::Type AppEventType(int message) {
    switch (message) {
    case WM_APP_PROGRESS: return Types().progress;
    case WM_APP_JOB_DONE: return Types().jobDone;
    case WM_APP_FILES_DROPPED: return Types().filesDropped;
    // None is 0, which Qt never hands out as a registered type, so an unknown number cannot match
    // one of the three.
    default: return QEvent::None;
    }
}

TextEvent::TextEvent(int message, std::u16string text)
    : QEvent(AppEventType(message)), text_(std::move(text)) {}

JobDoneEvent::JobDoneEvent(std::u16string text, JobOutcome outcome)
    : TextEvent(WM_APP_JOB_DONE, std::move(text)), outcome_(std::move(outcome)) {}

PathsEvent::PathsEvent(std::vector<std::u16string> paths)
    : QEvent(AppEventType(WM_APP_FILES_DROPPED)), paths_(std::move(paths)) {}

}  // namespace quillet
