// quillet-cli: runs the conversion job of the window from the command line.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "cli/cli_arguments.h"
#include "cli/console_reporter.h"
#include "filelist/file_list.h"
#include "filelist/path_helpers.h"
#include "job/conversion_worker.h"

using namespace quillet;

namespace {

int UsageError(const std::u16string& error) {
    WriteText(STDERR_FILENO, u"quillet-cli: " + error + u"\n" + CliUsage());
    return 2;
}

// SIGINT, SIGTERM and SIGHUP ask the job to stop at its next safe point; it
// then removes its temporary files and office helpers and the program exits
// with 128 + the signal's number, as shells expect. A second signal of the
// same kind ends the program at once.
CancelToken stopRequest;
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    stopSignal = signal;
    stopRequest.Cancel();
}

void HandleStopSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous;
        // A signal the caller chose to ignore (a background job, nohup) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a closed output pipe ends writes, not the job

    CliArguments args;
    std::u16string error;
    if (!ParseCliArguments(argc, argv, args, error)) return UsageError(error);
    if (args.help) {
        WriteText(STDOUT_FILENO, CliUsage());
        return 0;
    }
    if (args.version) {
        WriteText(STDOUT_FILENO, u"quillet-cli " QUILLET_VERSION "\n");
        return 0;
    }
    for (const std::u16string& path : args.paths)
        if (!PathExists(path)) return UsageError(u"找不到文件或文件夹：" + path);

    // One batch per argument, so the order of the arguments is kept.
    FileList list;
    for (const std::u16string& path : args.paths) list.AddPaths({path});
    if (list.Empty()) {
        WriteText(STDERR_FILENO, u"quillet-cli: 没有可转换的文件。\n");
        return 1;
    }

    auto job = std::make_unique<ConvertJob>();
    job->files = list.Entries();
    job->merge = args.merge;
    job->mergeName = args.mergeName;
    job->outputPath = args.outputPath;

    ConsoleReporter reporter;
    HandleStopSignals();
    ConversionWorker(std::move(job), reporter, stopRequest);
    std::u16string summary = reporter.Summary();
    if (summary.empty() || summary.back() != u'\n') summary.push_back(u'\n');
    WriteText(STDOUT_FILENO, summary);
    if (stopSignal != 0) return 128 + stopSignal;
    return ExitStatusOf(reporter.Outcome());
}
