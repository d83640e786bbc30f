#pragma once
// The events posted to the main window: the worker's progress line and its
// summary, and the paths of a drop. Each kind has an event type of its own,
// chosen as its message number (0x8001 ...) and registered with Qt so that no
// other part of the process can take it. Each event owns its payload; Qt
// deletes the event after the window has handled it.
#include <QEvent>

#include <string>
#include <vector>

#include "job/conversion_worker.h"

namespace quillet {

inline constexpr int WM_APP_PROGRESS = 0x8001;
inline constexpr int WM_APP_JOB_DONE = 0x8002;
inline constexpr int WM_APP_FILES_DROPPED = 0x8003;

// The registered event type of one of the three messages: the message number
// itself unless another part of the process registered it first. Any other
// number gives QEvent::None.
QEvent::Type AppEventType(int message);

// WM_APP_PROGRESS: one text.
class TextEvent : public QEvent {
public:
    TextEvent(int message, std::u16string text);
    const std::u16string& Text() const { return text_; }

private:
    std::u16string text_;
};

// WM_APP_JOB_DONE: the summary text and the outcome it was made from.
class JobDoneEvent : public TextEvent {
public:
    explicit JobDoneEvent(std::u16string text, JobOutcome outcome = {});
    const JobOutcome& Outcome() const { return outcome_; }

private:
    JobOutcome outcome_;
};

// WM_APP_FILES_DROPPED: the dropped paths in the order of the drag source.
class PathsEvent : public QEvent {
public:
    explicit PathsEvent(std::vector<std::u16string> paths);
    const std::vector<std::u16string>& Paths() const { return paths_; }

private:
    std::vector<std::u16string> paths_;
};

}  // namespace quillet
