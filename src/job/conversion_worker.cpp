#include "job/conversion_worker.h"

#include <system_error>

#include "convert/office_export.h"
#include "filelist/path_helpers.h"
#include "job/job_folder.h"
#include "job/job_state.h"
#include "job/merge_step.h"
#include "job/parallel_conversions.h"
#include "job/publish_step.h"
#include "platform/files.h"
#include "platform/worker_session.h"
#include "text/summary_text.h"

namespace quillet {
namespace {

std::u16string TargetPath(const std::u16string& jobFolder, int position) {
    return PathJoin(jobFolder, FormatText(u"%04d.pdf", {position}));
}

// What the conversions run ahead of the loop: every input that is not a PDF,
// into the job folder as "%04d.pdf" (nothing without a job folder).
std::vector<ConversionTask> ConversionTasks(const ConvertJob& job, const std::u16string& jobFolder) {
    std::vector<ConversionTask> tasks;
    for (std::size_t i = 0; i < job.files.size(); ++i) {
        const std::u16string& input = job.files[i];
        bool convert = !jobFolder.empty() && PathExtension(input) != u".pdf";
        tasks.push_back({input, convert ? TargetPath(jobFolder, static_cast<int>(i) + 1) : u"", job.paperSize});
    }
    return tasks;
}

// Takes the conversion of one input that is not a PDF (made in the job folder
// as "%04d.pdf") and returns its item, or null when it failed (the failure is
// listed) or the job was cancelled while it ran (nothing is listed).
const JobItem* ConvertOne(const std::u16string& input, int position, const std::u16string& jobFolder,
                          JobState& state, ParallelConversions& conversions, const CancelToken& cancel) {
    std::u16string error;
    bool ok = false;
    std::u16string target;
    if (jobFolder.empty()) {
        // Without our private folder there is no safe place for the result.
        error = u"无法创建临时文件夹";
    } else {
        target = TargetPath(jobFolder, position);
        ConvertResult result = conversions.Wait(static_cast<std::size_t>(position - 1));
        ok = result.ok;
        error = std::move(result.errorText);
        if (ok && !result.note.empty()) state.report.remarks.push_back({input, result.note});
        state.tempFiles.push_back(target);
    }
    // A conversion the cancel request cut short is neither a result nor a failure.
    if (cancel.IsCancelled()) {
        state.cancelled = true;
        return nullptr;
    }
    if (!ok) {
        // A converter that writes through another program (the office
        // export) cannot tell why its write failed; a full job folder is the
        // likely reason then, and worth saying.
        const std::u16string full = FileProblemText(FileProblem::DiskFull);
        if (!jobFolder.empty() && error.find(full) == std::u16string::npos && FileSystemIsFull(jobFolder))
            error = WithFileProblem(std::move(error), FileProblem::DiskFull);
        state.report.failed.push_back({input, std::move(error)});
        return nullptr;
    }
    state.items.push_back(JobItem{target, PathStem(input), input, true});
    return &state.items.back();
}

// The per-file loop. Without merging, each result is placed as soon as it is
// finished. Stops at the first cancel request it sees, between files.
void ConvertInputs(const ConvertJob& job, const std::u16string& jobFolder, JobState& state,
                   JobReporter& reporter, const CancelToken& cancel) {
    std::vector<ConversionTask> tasks = ConversionTasks(job, jobFolder);
    int officeLanes = OfficeLanesFor(tasks), otherLanes = OtherLanesFor(tasks);
    // The office lanes share the machine's memory: each helper knows how many run.
    auto converter = [&jobFolder, officeLanes] { return MakeOfficeConverter(jobFolder, officeLanes); };
    ParallelConversions conversions(std::move(tasks), converter, officeLanes, otherLanes, cancel);
    const int count = static_cast<int>(job.files.size());
    for (int i = 1; i <= count && !state.cancelled; ++i) {
        if (cancel.IsCancelled()) {
            state.cancelled = true;
            break;
        }
        const std::u16string& input = job.files[i - 1];
        reporter.PostProgress(FormatText(u"正在转换 (%d/%d)：%s", {i, count, PathFileName(input)}));
        if (PathExtension(input) == u".pdf") {
            // Taken as it is; the merger is the first to open it.
            state.items.push_back(JobItem{input, PathStem(input), input, false});
            ++state.report.doneCount;
            continue;
        }
        const JobItem* item = ConvertOne(input, i, jobFolder, state, conversions, cancel);
        if (item && !job.merge) PublishResult(state, *item, job.outputFolder, cancel);
        if (item && !state.cancelled) ++state.report.doneCount;
    }
}

// Runs the conversions and the merge or the summary of the placed results
// inside the job's session.
void RunJob(const ConvertJob& job, const std::u16string& jobFolder, JobState& state,
            JobReporter& reporter, const CancelToken& cancel) {
    WorkerSession session(jobFolder);
    state.report.merge = job.merge;
    state.report.outputPlace = !job.outputFolder.empty()                 ? JobReport::OutputPlace::ChosenFolder
                               : job.merge && !job.outputPath.empty() ? JobReport::OutputPlace::ExplicitFile
                                                                      : JobReport::OutputPlace::BesideSources;
    try {
        if (OutputIsAJobInput(job)) {
            RefuseOutputThatIsAnInput(state);
            return;
        }
        ConvertInputs(job, jobFolder, state, reporter, cancel);
        if (!state.cancelled && job.merge) RunMergeStep(state, job, reporter, cancel);
        if (state.cancelled) state.report.end = JobReport::End::Cancelled;
    } catch (...) {
        // Nothing here is meant to throw; should it, the job still ends
        // with a summary so that its front end leaves the busy state.
        state.report.end = JobReport::End::Broken;
    }
    for (const std::u16string& temp : state.tempFiles) RemoveFile(temp);  // placed ones are gone
}

}  // namespace

void ConversionWorker(std::unique_ptr<ConvertJob> job, JobReporter& reporter, const CancelToken& cancel) {
    JobState state;
    JobFolder jobFolder;
    jobFolder.Create();  // a failure lets conversions fail one by one
    if (job) RunJob(*job, jobFolder.Path(), state, reporter, cancel);
    jobFolder.Remove();  // after the session, whose helpers may use it

    const JobReport& report = state.report;
    const SummaryText text = ComposeSummary(report);
    JobOutcome outcome;
    outcome.statusWord = text.title;
    outcome.message = text.body;
    outcome.details = text.details;
    outcome.failCount = static_cast<int>(report.failed.size());
    outcome.skippedCount = static_cast<int>(report.skipped.size());
    outcome.mergeFailed = report.end == JobReport::End::MergeFailed || (report.merge && report.end == JobReport::End::Broken);
    outcome.cancelled = report.end == JobReport::End::Cancelled;
    outcome.broken = report.end == JobReport::End::Broken;
    outcome.mergedFile = state.mergedFile;
    outcome.outputFolder = state.mergedFile.empty() ? state.lastFolder : PathParent(state.mergedFile);
    outcome.writtenFiles = report.written;
    job.reset();
    reporter.PostJobDone(text.title + u"\n" + text.body, outcome);
}

bool StartConversionThread(std::unique_ptr<ConvertJob>& job, JobReporter& reporter, std::thread& thread,
                           const CancelToken& cancel) {
    if (!job || thread.joinable()) return false;
    ConvertJob* handedOver = job.get();
    try {
        thread = std::thread([handedOver, &reporter, &cancel] {
            ConversionWorker(std::unique_ptr<ConvertJob>(handedOver), reporter, cancel);
        });
    } catch (const std::system_error&) {
        return false;  // no thread: the job stays with the caller
    }
    job.release();  // the thread owns it now
    return true;
}

}  // namespace quillet
