// quillet-cli: runs the conversion job of the window from the command line.
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/console_reporter.h"
#include "filelist/file_list.h"
#include "filelist/path_helpers.h"
#include "job/conversion_worker.h"
#include "pdf/reader/merge_log.h"
#include "platform/command_line.h"
#include "platform/files.h"

using namespace quillet;

namespace {

int UsageError(const std::u16string& error) {
    WriteStandardText(StandardStream::Error, u"quillet-cli: " + error + u"\n" + CliUsage());
    return 2;
}

// A stop request (Ctrl+C, a signal) asks the job to stop at its next safe
// point; it then removes its temporary files and office helpers, and the
// program exits with 128 + the signal's number, as shells expect.
CancelToken stopRequest;

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::vector<const char*> argumentPointers;
    for (const std::string& argument : arguments) argumentPointers.push_back(argument.c_str());

    CliArguments args;
    std::u16string error;
    if (!ParseCliArguments(static_cast<int>(argumentPointers.size()), argumentPointers.data(), args, error))
        return UsageError(error);
    if (args.help) {
        WriteStandardText(StandardStream::Output, CliUsage());
        return 0;
    }
    if (args.version) {
        WriteStandardText(StandardStream::Output, u"quillet-cli " QUILLET_VERSION "\n");
        return 0;
    }
    for (const std::u16string& path : args.paths)
        if (!PathExists(path)) return UsageError(u"找不到文件或文件夹：" + path);
    if (!args.options.outputFolder.empty() && GetEntryType(args.options.outputFolder) != EntryType::Directory)
        return UsageError(u"找不到输出文件夹：" + args.options.outputFolder);

    // The arguments in their order; a folder gives its files in natural
    // order in its place.
    FileList list;
    list.AddPaths(args.paths, BatchOrder::AsGiven);
    if (list.Empty()) {
        WriteStandardText(StandardStream::Error, u"quillet-cli: 没有可转换的文件。\n");
        return 1;
    }

    auto job = std::make_unique<ConvertJob>();
    job->files = list.Entries();
    static_cast<JobOptions&>(*job) = args.options;
    job->outputPath = args.outputPath;

    ConsoleReporter reporter;
    CancelOnStopRequests(stopRequest);
    ConversionWorker(std::move(job), reporter, stopRequest);
    std::u16string summary = reporter.Summary();
    if (summary.empty() || summary.back() != u'\n') summary.push_back(u'\n');
    // The window keeps the merge log behind its 详细信息; here it is wanted
    // only by whoever switched the reader's debug lines on.
    if (MergeDebugFromEnvironment() && !reporter.Outcome().details.empty())
        summary += u"\n详细信息：\n" + reporter.Outcome().details;
    WriteStandardText(StandardStream::Output, summary);
    if (int status = StopRequestExitStatus(); status != 0) return status;
    return ExitStatusOf(reporter.Outcome());
}
