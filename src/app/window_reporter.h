#pragma once
// The conversion worker's way to the window: both calls come from the worker
// thread and become posted events, which the window handles on its own thread.
#include <QObject>

#include "job/conversion_worker.h"

namespace quillet {

class WindowReporter : public JobReporter {
public:
    // `window` must outlive the worker thread (the window joins it).
    explicit WindowReporter(QObject* window) : window_(window) {}
    void PostProgress(std::u16string text) override;
    void PostJobDone(std::u16string text, const JobOutcome& outcome) override;

private:
    QObject* window_;
};

}  // namespace quillet
