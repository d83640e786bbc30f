#pragma once
// A front end for job tests that look only at the end of a job: keeps the
// summary text and the outcome, ignores progress.
#include <string>

#include "job/conversion_worker.h"

namespace quillet::test {

struct SummaryReporter : JobReporter {
    void PostProgress(std::u16string) override {}
    void PostJobDone(std::u16string text, const JobOutcome& done) override {
        summary = std::move(text);
        outcome = done;
    }
    std::u16string summary;
    JobOutcome outcome;
};

}  // namespace quillet::test
