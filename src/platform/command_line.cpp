/*
 * Hands the program its arguments, writes text to its standard streams and turns stop signals into
 * a cancelled token. The signal handler and the ordinary code share two globals: the token
 * pointer, set before a handler is installed, and the number of the signal last handled, from
 * which the exit status is derived.
 */
#include "platform/command_line.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/utf.h"

namespace quillet {
namespace {

CancelToken* stopToken = nullptr;
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    stopSignal = signal;
    if (stopToken) stopToken->Cancel();
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

void WriteStandardText(StandardStream stream, std::u16string_view text) {
    // A closed output pipe ends writes, not the program.
    static const bool pipesIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipesIgnored;
    const int fd = stream == StandardStream::Error ? STDERR_FILENO : STDOUT_FILENO;
    std::string bytes = ToUtf8(text);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a closed pipe: nobody is listening any more
        // A write may take only part of the bytes, so the rest goes out in the next round.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void CancelOnStopRequests(CancelToken& token) {
    stopToken = &token;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous;
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets interrupted system calls resume; SA_RESETHAND restores the default
        // action after the first signal.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

// SIGINT is signal 2, so it gives 130.
int StopRequestExitStatus() { return stopSignal != 0 ? 128 + stopSignal : 0; }

}  // namespace quillet
