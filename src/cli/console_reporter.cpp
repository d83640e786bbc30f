/*
 * Passes progress on at once, holds a job's completion text and outcome until asked, and turns an
 * outcome into an exit status.
 */
#include "cli/console_reporter.h"

#include "platform/command_line.h"

namespace quillet {

void ConsoleReporter::PostProgress(std::u16string text) { WriteStandardText(StandardStream::Error, text + u"\n"); }

void ConsoleReporter::PostJobDone(std::u16string text, const JobOutcome& outcome) {
    done_ = true;
    summary_ = std::move(text);
    outcome_ = outcome;
}

int ExitStatusOf(const JobOutcome& outcome) {
    // Tested first, so a cancelled job with failed inputs gives 130, not 1.
    if (outcome.cancelled) return 128 + 2;  // as if by SIGINT
    if (outcome.mergeFailed) return 2;
    if (outcome.broken) return 1;
    if (outcome.failCount > 0 || outcome.skippedCount > 0) return 1;
    return 0;
}

}  // namespace quillet
