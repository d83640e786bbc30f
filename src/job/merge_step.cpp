#include "job/merge_step.h"

#include "filelist/file_list.h"
#include "filelist/path_helpers.h"
#include "job/cancel_summary.h"
#include "job/conversion_worker.h"
#include "job/free_name.h"
#include "job/output_folder_sweep.h"
#include "pdf/merge/merge_pdfs.h"
#include "pdf/reader/merge_log.h"
#include "platform/files.h"
#include "platform/output_file.h"

namespace quillet {
namespace {

void DescribeSuccess(JobState& state, const std::u16string& output, const MergeResult& result) {
    state.mergedFile = output;
    state.statusWord = u"合并完成";
    state.message = FormatText(u"已生成：\n%s\n\n共 %d 页 / %d 个书签（并入 %d 个文件）",
                               {output, result.pageCount, result.bookmarkCount,
                                result.mergedFiles.size()});
    int skipped = static_cast<int>(state.items.size()) - static_cast<int>(result.mergedFiles.size());
    state.skippedCount = skipped > 0 ? skipped : 0;
    if (skipped >= 1)
        state.message += FormatText(u"\n\n有 %d 个文件无法解析，已跳过：\n%s",
                                    {skipped, ListSummary(result.log)});
    if (!result.incompleteFiles.empty())
        state.message += FormatText(u"\n\n有 %d 个文件的页面树已损坏，可能缺页，已合并找到的页面：\n%s",
                                    {result.incompleteFiles.size(), ListSummary(result.incompleteFiles)});
}

// `reason`: why the file could not be written, after the code's text.
void DescribeFailure(JobState& state, MergeStatus code, const MergeResult& result,
                     const std::u16string& reason = {}) {
    state.statusWord = u"合并失败";
    state.mergeFailed = true;
    if (code == MergeStatus::NoPages) {
        state.message = u"没有可合并的页面（源文件均无法解析）。";
        state.skippedCount = static_cast<int>(state.items.size());
    } else if (result.writeProblem == FileProblem::ChangedWhileRead) {
        // Not the target folder's fault: an input changed under the copy.
        std::u16string input = result.changedInput;
        for (const JobItem& item : state.items)
            if (item.pdfPath == result.changedInput) input = item.source;
        state.message = FormatText(u"写出合并结果失败（错误码 %d）：%s：\n%s",
                                   {static_cast<int>(code), FileProblemText(result.writeProblem), input});
    } else {
        state.message = FormatText(u"写出合并结果失败（错误码 %d），请检查目标目录是否可写。",
                                   {static_cast<int>(code)});
        if (!reason.empty()) state.message += u"（" + reason + u"）";
    }
    std::u16string logSummary = ListSummary(result.log);
    if (!logSummary.empty()) state.message += u"\n\n" + logSummary;
}

}  // namespace

std::u16string MergeOutputPath(const JobState& state, const std::u16string& mergeName) {
    std::u16string folder = PathParent(state.items.empty() ? std::u16string() : state.items.front().source);
    // Used as typed: a name the file system refuses makes the write fail.
    std::u16string base = mergeName.empty() ? std::u16string(u"转换结果") : mergeName;
    return PathJoin(folder, base + u"_合并.pdf");
}

bool OutputIsAJobInput(const ConvertJob& job) {
    if (!job.merge || job.outputPath.empty()) return false;
    for (const std::u16string& input : job.files)
        if (input == job.outputPath || IsSameFile(input, job.outputPath)) return true;
    return false;
}

void RefuseOutputThatIsAnInput(JobState& state) {
    DescribeFailure(state, MergeStatus::WriteFailed, MergeResult{}, u"输出文件就是输入文件之一");
}

void RunMergeStep(JobState& state, const ConvertJob& job, JobReporter& reporter, const CancelToken& cancel) {
    reporter.PostProgress(u"正在合并PDF...");
    const bool explicitOutput = !job.outputPath.empty();
    std::u16string output = explicitOutput ? job.outputPath : MergeOutputPath(state, job.mergeName);

    MergeResult result;
    MergeStatus code = MergeStatus::NoPages;
    MergeOptions options;
    options.debug = MergeDebugFromEnvironment();
    std::u16string reason;
    if (!state.items.empty()) {
        std::vector<std::u16string> paths, titles;
        for (const JobItem& item : state.items) {
            paths.push_back(item.pdfPath);
            titles.push_back(item.title);
        }
        // Written unnamed in the target folder and named once complete: an
        // explicit path is replaced, any other name is the first free one.
        SweepOutputFolder(state, PathParent(output));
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
                code = MergeStatus::WriteFailed;
                result.writeProblem = placed.problem;
            }
        }
        reason = FileProblemText(result.writeProblem);
    }

    if (code == MergeStatus::Cancelled) {
        DescribeCancelled(state, true);
        return;
    }
    if (code == MergeStatus::Ok)
        DescribeSuccess(state, output, result);
    else
        DescribeFailure(state, code, result, reason);

    if (state.failCount > 0)
        state.message += FormatText(u"\n\n转换失败 %d 个：\n%s", {state.failCount, state.failureText});
}

}  // namespace quillet
