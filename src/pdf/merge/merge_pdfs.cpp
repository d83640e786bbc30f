#include "pdf/merge/merge_pdfs.h"

#include <filesystem>
#include <system_error>

#include "pdf/merge/input_sequence.h"
#include "pdf/merge/merged_file.h"
#include "pdf/merge/page_collection.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/reader/pdf_document.h"
#include "platform/files.h"
#include "platform/output_file.h"

namespace quillet {
namespace {

// Each input's lines are appended to `log` once the input is done with, so
// the log follows input order.
bool LoadInputs(PdfMerger& merger, const std::vector<std::u16string>& inputs,
                const std::vector<std::u16string>& titles, const CancelToken& cancel, MergeLog& log) {
    InputSequence sequence(inputs, log.Debug());
    for (std::size_t i = 0; i < inputs.size() && !cancel.IsCancelled(); ++i) {
        const std::u16string& path = inputs[i];
        bool opened = false;
        MergeLog* inputLog = nullptr;
        PdfDocument& document = sequence.Next(i, opened, inputLog);
        if (!opened) {
            inputLog->LogNote(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", {path, document.Error()});
            log.Append(std::move(*inputLog));
            continue;
        }
        std::size_t before = merger.kids.size();
        const bool collected = CollectDocumentPages(merger, document, path, *inputLog);
        if (!collected) inputLog->LogNote(u"[PdfMerger] 未找到页面: %s\n", {path});
        log.Append(std::move(*inputLog));
        if (!collected) continue;
        std::u16string title = i < titles.size() && !titles[i].empty() ? titles[i] : TitleFromPath(path);
        merger.bookmarks.push_back(Bookmark{std::move(title), merger.kids[before]});
        merger.mergedFiles.push_back(path);
    }
    return !merger.kids.empty();
}

// True when `output` names one of the inputs: the merge must never replace an
// input file.
bool OutputIsAnInput(const std::u16string& output, const std::vector<std::u16string>& inputs) {
    std::error_code error;
    std::filesystem::path target(NativePath(output));
    if (!std::filesystem::exists(target, error)) return false;
    for (const std::u16string& input : inputs) {
        if (input == output) return true;
        if (std::filesystem::equivalent(target, std::filesystem::path(NativePath(input)), error)) return true;
    }
    return false;
}

}  // namespace

std::u16string TitleFromPath(const std::u16string& path) {
    std::size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind(u'.');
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
    const bool loaded = LoadInputs(merger, inputs, titles, cancel, log);
    if (!cancel.IsCancelled() && !loaded) {
        result.log = log.Lines();
        result.status = MergeStatus::NoPages;
        return result.status;
    }
    if (cancel.IsCancelled() || !WriteMergedFile(merger, output, cancel)) {
        result.log = log.Lines();
        result.status = cancel.IsCancelled() ? MergeStatus::Cancelled : MergeStatus::WriteFailed;
        result.writeProblem = output.Problem();
        return result.status;
    }
    result.pageCount = static_cast<std::int32_t>(merger.kids.size());
    result.bookmarkCount = static_cast<std::int32_t>(merger.bookmarks.size());
    result.mergedFiles = std::move(merger.mergedFiles);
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
    OutputFile file(slash == std::u16string::npos ? std::u16string(u".") : output.substr(0, slash + 1));
    MergeStatus status = MergePdfs(inputs, titles, file, result, cancel, options);
    if (status == MergeStatus::Ok && (OutputIsAnInput(output, inputs) || !file.PublishReplacing(output))) {
        result.status = MergeStatus::WriteFailed;
        result.writeProblem = file.Problem();
        result.pageCount = result.bookmarkCount = 0;
        result.mergedFiles.clear();
    }
    return result.status;
}

}  // namespace quillet
