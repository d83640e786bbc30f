#include "cli/console_reporter.h"

#include <unistd.h>

#include <cerrno>

#include "platform/utf.h"

namespace quillet {

void WriteText(int fd, const std::u16string& text) {
    std::string bytes = ToUtf8(text);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a closed pipe: nobody is listening any more
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void ConsoleReporter::PostProgress(std::u16string text) { WriteText(STDERR_FILENO, text + u"\n"); }

void ConsoleReporter::PostJobDone(std::u16string text, const JobOutcome& outcome) {
    done_ = true;
    summary_ = std::move(text);
    outcome_ = outcome;
}

int ExitStatusOf(const JobOutcome& outcome) {
    if (outcome.cancelled) return 128 + 2;  // as if by SIGINT
    if (outcome.mergeFailed) return 2;
    if (outcome.failCount > 0 || outcome.skippedCount > 0) return 1;
    return 0;
}

}  // namespace quillet
