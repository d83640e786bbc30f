/*
 * Runs a merge from a list of input paths to a finished output and turns each way it can end into
 * a status. The inputs' units come from a pipeline in input order and are combined into one
 * PdfMerger, whose objects, page list and bookmarks are then written to the output file. One
 * MergePdfs fills an OutputFile and leaves naming it to the caller; the other wraps it, and
 * publishes under the given path only after the first has returned Ok.
 */
#include "pdf/merge/merge_pdfs.h"

#include <filesystem>
#include <system_error>

#include "pdf/merge/combine_stage.h"
#include "pdf/merge/input_stage.h"
#include "pdf/merge/merged_file.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/unit_pipeline.h"
#include "platform/files.h"
#include "platform/output_file.h"

namespace quillet {
namespace {

// Takes the inputs' units in input order and combines them; between units
// it looks at `cancel`.
bool CombineInputs(PdfMerger& merger, const std::vector<std::u16string>& inputs,
                   const std::vector<std::u16string>& titles, const MergeOptions& options,
                   const CancelToken& cancel, MergeLog& log) {
    UnitPipeline::Settings settings;
    settings.debug = options.debug;
    settings.threads = options.threads;
    settings.beforeInput = options.beforeInput;
    settings.afterOpen = options.afterOpen;
    // Units set their data aside in the same folder as the merger, so SetSpillFolder has to run on
    // the merger before this function.
    settings.spillFolder = merger.objects.SpillFolder();
    UnitPipeline pipeline(inputs, titles, std::move(settings), cancel);
    for (std::size_t i = 0; i < inputs.size() && !cancel.IsCancelled(); ++i) {
        MergeUnit unit = pipeline.Take(i);
        // This must come before CombineUnit: a unit whose file changed is turned into a skipped
        // one here, and once combined its data would already be in the merged file.
        FailUnitWhoseSourceChanged(unit);
        CombineUnit(merger, unit, log);
    }
    // After a cancel this may be true or false, depending on how many units were taken, so the
    // caller looks at the token before it trusts the answer.
    return !merger.kids.empty();
}

// True when `output` names one of the inputs: the merge must never replace an
// input file.
bool OutputIsAnInput(const std::u16string& output, const std::vector<std::u16string>& inputs) {
    std::error_code error;
    std::filesystem::path target(NativePath(output));
    // The error_code overloads report failure as false instead of throwing. An output that does
    // not exist yet cannot be one of the inputs.
    if (!std::filesystem::exists(target, error)) return false;
    for (const std::u16string& input : inputs) {
        if (input == output) return true;
        // Compares the files themselves, which catches another spelling of the path or a link to
        // the same input.
        if (std::filesystem::equivalent(target, std::filesystem::path(NativePath(input)), error)) return true;
    }
    return false;
}

}  // namespace

std::u16string TitleFromPath(const std::u16string& path) {
    std::size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind(u'.');
    // Only the last extension goes: "a/b.c.pdf" gives "b.c". A name whose only dot comes first,
    // such as ".pdf", is kept whole, so the title does not become empty.
    if (dot != std::u16string::npos && dot > 0) name.resize(dot);
    return name;
}

MergeStatus MergePdfs(const std::vector<std::u16string>& inputs, const std::vector<std::u16string>& titles,
                      OutputFile& output, MergeResult& result, const CancelToken& cancel,
                      const MergeOptions& options) {
    result = MergeResult{};
    if (inputs.empty()) {
        result.status = MergeStatus::NoInput;
        return result.status;
    }
    MergeLog log(options.debug);

    PdfMerger merger;
    // Large output waits in a spill file beside the output, on its file system.
    merger.objects.SetSpillFolder(output.Folder().empty() ? std::u16string(u".") : output.Folder());
    const bool loaded = CombineInputs(merger, inputs, titles, options, cancel, log);
    // Moved out before the early returns, so that a merge without pages still tells why each input
    // was skipped.
    result.skippedFiles = std::move(merger.skippedFiles);
    if (!cancel.IsCancelled() && !loaded) {
        result.log = log.Lines();
        result.status = MergeStatus::NoPages;
        return result.status;
    }
    const bool written = !cancel.IsCancelled() && WriteMergedFile(merger, output, cancel);
    // Data copied from an input that changed meanwhile are not the input's:
    // such an output is never published, and the failure names the input.
    const std::u16string changed = cancel.IsCancelled() ? std::u16string() : merger.objects.ChangedInput();
    if (!written || !changed.empty()) {
        result.log = log.Lines();
        result.status = cancel.IsCancelled() ? MergeStatus::Cancelled : MergeStatus::WriteFailed;
        // The first known cause wins: a changed input, then the output file's own problem, then
        // the spill file's.
        result.writeProblem = !changed.empty()                       ? FileProblem::ChangedWhileRead
                              : output.Problem() != FileProblem::None ? output.Problem()
                                                                      : merger.objects.SpillProblem();
        result.changedInput = changed;
        return result.status;
    }
    result.pageCount = static_cast<std::int32_t>(merger.kids.size());
    result.bookmarkCount = static_cast<std::int32_t>(merger.bookmarks.size());
    result.mergedFiles = std::move(merger.mergedFiles);
    result.incompleteFiles = std::move(merger.incompleteFiles);
    result.log = log.Lines();
    result.status = MergeStatus::Ok;
    return result.status;
}

MergeStatus MergePdfs(const std::vector<std::u16string>& inputs, const std::vector<std::u16string>& titles,
                      const std::u16string& output, MergeResult& result, const CancelToken& cancel,
                      const MergeOptions& options) {
    if (inputs.empty() || output.empty()) {
        result = MergeResult{};
        result.status = MergeStatus::NoInput;
        return result.status;
    }
    std::size_t slash = output.find_last_of(u'/');
    // The slash stays in the folder, so "/a.pdf" gives "/" and not an empty name; a bare "a.pdf"
    // gives ".".
    OutputFile file(slash == std::u16string::npos ? std::u16string(u".") : output.substr(0, slash + 1));
    MergeStatus status = MergePdfs(inputs, titles, file, result, cancel, options);
    // The order matters: PublishReplacing runs only when the output is found not to be an input.
    if (status == MergeStatus::Ok && (OutputIsAnInput(output, inputs) || !file.PublishReplacing(output))) {
        result.status = MergeStatus::WriteFailed;
        result.writeProblem = file.Problem();
        // The counts and lists describe a file that never appeared, so they are taken back; the
        // skipped inputs and the log stay.
        result.pageCount = result.bookmarkCount = 0;
        result.mergedFiles.clear();
        result.incompleteFiles.clear();
    }
    return result.status;
}

}  // namespace quillet
