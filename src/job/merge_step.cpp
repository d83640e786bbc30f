/*
 * Merges the job's items into one PDF and turns the outcome into the JobReport behind the summary.
 * RunMergeStep settles the output path, lets MergePdfs fill an OutputFile in that path's folder
 * and names the file after a status of Ok. NoteSuccess or NoteFailure then fills the report, while
 * a cancelled merge reaches neither. RunMergeStep does not repeat the check of OutputIsAJobInput,
 * so a caller has to make it first.
 */
#include "job/merge_step.h"

#include "filelist/path_helpers.h"
#include "job/conversion_worker.h"
#include "job/free_name.h"
#include "job/output_folder_sweep.h"
#include "job/publish_step.h"
#include "pdf/merge/merge_pdfs.h"
#include "pdf/reader/merge_log.h"
#include "platform/files.h"
#include "platform/output_file.h"

namespace quillet {
namespace {

std::vector<InputNote> Notes(const std::vector<SkippedInput>& skipped) {
    std::vector<InputNote> notes;
    for (const SkippedInput& input : skipped) notes.push_back({input.path, input.reason});
    return notes;
}

void NoteSuccess(JobState& state, const std::u16string& output, const MergeResult& result) {
    JobReport& report = state.report;
    state.mergedFile = output;
    report.end = JobReport::End::Merged;
    report.written = {output};
    report.outputFolders = {PathParent(output)};
    report.pageCount = result.pageCount;
    report.bookmarkCount = result.bookmarkCount;
    report.mergedCount = static_cast<int>(result.mergedFiles.size());
    report.skipped = Notes(result.skippedFiles);
    for (const std::u16string& path : result.incompleteFiles) report.incomplete.push_back({path, {}});
    report.log = result.log;
}

// `reason`: why the file could not be written, after the code's text.
void NoteFailure(JobState& state, MergeStatus code, const MergeResult& result, const std::u16string& reason = {}) {
    JobReport& report = state.report;
    report.end = JobReport::End::MergeFailed;
    report.mergeCode = static_cast<int>(code);
    report.writeReason = reason;
    if (result.writeProblem == FileProblem::ChangedWhileRead) {
        // Not the target folder's fault: an input changed under the copy.
        report.changedInput = result.changedInput;
        // MergePdfs was given each item's pdfPath, which for a converted item is a temporary
        // result, so the report names the source instead. A path that matches no item stays as it
        // is.
        for (const JobItem& item : state.items)
            if (item.pdfPath == result.changedInput) report.changedInput = item.source;
    }
    report.skipped = Notes(result.skippedFiles);
    report.log = result.log;
}

}  // namespace

std::u16string MergeOutputPath(const JobState& state, const std::u16string& mergeName,
                               const std::u16string& outputFolder) {
    // Failed inputs have no item: if the first of three inputs fails, the second one's folder is
    // used. The source counts here, not pdfPath, which for a converted item lies among the
    // temporary results.
    std::u16string folder = !outputFolder.empty() ? outputFolder
                            : PathParent(state.items.empty() ? std::u16string() : state.items.front().source);
    // Used as typed: a name the file system refuses makes the write fail.
    std::u16string base = mergeName.empty() ? std::u16string(u"转换结果") : mergeName;
    return PathJoin(folder, base + u"_合并.pdf");
}

bool OutputIsAJobInput(const ConvertJob& job) {
    // A generated name never replaces a file, so an explicit path is the one case in which an
    // input could be overwritten.
    if (!job.merge || job.outputPath.empty()) return false;
    for (const std::u16string& input : job.files)
        if (input == job.outputPath || IsSameFile(input, job.outputPath)) return true;
    return false;
}

void RefuseOutputThatIsAnInput(JobState& state) {
    NoteFailure(state, MergeStatus::WriteFailed, MergeResult{}, u"输出文件就是输入文件之一");
}

void RunMergeStep(JobState& state, const ConvertJob& job, JobReporter& reporter, const CancelToken& cancel) {
    reporter.PostProgress(u"正在合并PDF...");
    const bool explicitOutput = !job.outputPath.empty();
    std::u16string output = explicitOutput ? job.outputPath : MergeOutputPath(state, job.mergeName, job.outputFolder);

    MergeResult result;
    // Stays in force when there are no items: no file is made then, and the step ends in
    // NoteFailure with this code.
    MergeStatus code = MergeStatus::NoPages;
    MergeOptions options;
    options.debug = MergeDebugFromEnvironment();
    const PaperExtent paper = PortraitExtent(job.paperSize);
    options.paperWidth = paper.width;
    options.paperHeight = paper.height;
    options.oddStart = job.oddStart;
    std::u16string reason;
    if (!state.items.empty()) {
        std::vector<std::u16string> paths, titles;
        // Both lists are filled in step, so that paths[i] and titles[i] belong to the same item.
        for (const JobItem& item : state.items) {
            paths.push_back(item.pdfPath);
            titles.push_back(item.title);
        }
        // Written unnamed in the target folder and named once complete: an
        // explicit path is replaced, any other name is the first free one.
        SweepOutputFolder(state, PathParent(output));
        // Made in the folder of its final path, after the sweep, so that giving it a name needs no
        // copy from another folder.
        OutputFile file(PathParent(output));
        code = MergePdfs(paths, titles, file, result, cancel, options);
        if (code == MergeStatus::Ok) {
            PlacedFile placed;
            if (explicitOutput)
                placed = file.PublishReplacing(output) ? PlacedFile{output} : PlacedFile{{}, file.Problem()};
            else
                placed = PublishUnderFreeName(file, output);
            output = placed.path;
            if (!placed.Ok()) {
                // A finished merge whose file gets no name counts as a failed write. Its problem
                // is stored where the merge result keeps its own, so the reason text below is
                // derived the same way for both.
                code = MergeStatus::WriteFailed;
                result.writeProblem = placed.problem;
            }
        }
        reason = FileProblemText(result.writeProblem);
    }

    if (code == MergeStatus::Cancelled) {
        // The report's end and mergedFile keep their earlier values, and the output file has gone
        // out of scope without being given a name.
        state.cancelled = true;
        return;
    }
    if (code == MergeStatus::Ok) {
        NoteSuccess(state, output, result);
    } else {
        NoteFailure(state, code, result, reason);
        NoteUnwritableFolder(state, PathParent(output), result.writeProblem);
    }
}

}  // namespace quillet
