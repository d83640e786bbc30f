#pragma once
// The merger's entry point: several PDF files become one PDF 1.4 file with a
// fresh catalog and page tree and one bookmark per input that gave pages.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cancel_token.h"
#include "platform/files.h"

namespace quillet {

enum class MergeStatus : std::int32_t {
    Ok = 0,
    NoInput = 1,
    WriteFailed = 3,
    NoPages = 4,
    Cancelled = 5,  // the cancel request stopped the merge; nothing was written
};

// An input that gave no page, and why in plain words ("文件已损坏，无法读取").
struct SkippedInput {
    std::u16string path;
    std::u16string reason;
};

struct MergeResult {
    MergeStatus status = MergeStatus::Ok;
    std::int32_t pageCount = 0;
    std::int32_t bookmarkCount = 0;
    std::vector<std::u16string> mergedFiles;
    // Merged inputs whose pages may be incomplete: a page tree that gave
    // fewer pages than it declares, or pages found only by the scan for page
    // objects. The log says which and why.
    std::vector<std::u16string> incompleteFiles;
    // The inputs that contributed nothing, in input order (also when the
    // merge ends without pages).
    std::vector<SkippedInput> skippedFiles;
    std::vector<std::u16string> log;
    FileProblem writeProblem = FileProblem::None;  // WriteFailed: why, when the system said
    // WriteFailed with ChangedWhileRead: the input that another program
    // changed while its data were being copied into the output.
    std::u16string changedInput;
};

struct MergeOptions {
    // Records the reader's and the merger's debug lines in the log. The
    // caller decides (MergeDebugFromEnvironment reads the usual switch).
    bool debug = false;
    // Threads that prepare the inputs; 0 for as many as the machine has
    // processors (at most 8). The output does not depend on it.
    std::size_t threads = 0;
    // Called on the preparing thread before each input (by its index) is
    // read; tests use it to disturb the timing.
    std::function<void(std::size_t)> beforeInput;
    // Called on the preparing thread once an input's document is open and
    // before its pages are read; tests use it to change the file meanwhile.
    std::function<void(std::size_t)> afterOpen;
    // What the job asks of the merged pages; the merger does not act on
    // these yet. The paper (points, portrait; 0 x 0 for each page's own
    // size) every page is to be fitted to, and whether each input is to
    // begin on an odd page.
    double paperWidth = 0;
    double paperHeight = 0;
    bool oddStart = false;
};

class OutputFile;

// `titles` may be shorter than `inputs`; missing or empty titles come from the
// file names. The merged file is written into `output`, an OutputFile not
// opened yet, in the folder where it is to appear (large output waits in a
// spill file there too); naming it is the caller's matter. `cancel` is looked
// at between inputs and while the file is written; once set, the merge ends
// with Cancelled.
MergeStatus MergePdfs(const std::vector<std::u16string>& inputs,
                      const std::vector<std::u16string>& titles,
                      OutputFile& output, MergeResult& result,
                      const CancelToken& cancel = NeverCancelled(),
                      const MergeOptions& options = {});

// The same, put at `output` once complete, replacing an existing file there
// (which keeps its mode); an output path that names one of the inputs is
// refused (WriteFailed), so an input is never replaced.
MergeStatus MergePdfs(const std::vector<std::u16string>& inputs,
                      const std::vector<std::u16string>& titles,
                      const std::u16string& output, MergeResult& result,
                      const CancelToken& cancel = NeverCancelled(),
                      const MergeOptions& options = {});

// The bookmark title for a path: its file name without the last extension.
std::u16string TitleFromPath(const std::u16string& path);

}  // namespace quillet
