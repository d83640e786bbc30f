#pragma once
// The command line's front end for a job: progress lines go to standard
// error as they come; the completion text is kept for standard output.
#include "job/conversion_worker.h"

namespace quillet {

class ConsoleReporter : public JobReporter {
public:
    void PostProgress(std::u16string text) override;
    void PostJobDone(std::u16string text, const JobOutcome& outcome) override;

    bool Done() const { return done_; }
    const std::u16string& Summary() const { return summary_; }
    const JobOutcome& Outcome() const { return outcome_; }

private:
    bool done_ = false;
    std::u16string summary_;
    JobOutcome outcome_;
};

// 0 for a complete success, 1 when inputs failed or were skipped, 2 when the
// merge wrote nothing, 130 when the job was cancelled.
int ExitStatusOf(const JobOutcome& outcome);

}  // namespace quillet
