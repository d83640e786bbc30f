#pragma once
// What a conversion job did, as plain values: which inputs failed or were
// skipped and why, what was written, and the merge log. The job fills one in;
// the summary texts (summary_text.h) are made from it, so the window, the
// Windows window and the command line all say the same.
#include <string>
#include <vector>

namespace quillet {

// One input and what happened to it, in plain words ("文件已损坏，无法读取").
struct InputNote {
    std::u16string path;
    std::u16string reason;
};

struct JobReport {
    enum class End {
        Placed,       // without merging: each result placed beside its source
        Merged,       // the merged file was written
        MergeFailed,  // merging wrote nothing
        Cancelled,    // stopped early on request
        Broken,       // an internal error stopped the job
    };
    End end = End::Placed;
    bool merge = false;
    // Where the job was to write: beside the sources, into the chosen output
    // folder, or (merging) at the exact path it was given.
    enum class OutputPlace { BesideSources, ChosenFolder, ExplicitFile };
    OutputPlace outputPlace = OutputPlace::BesideSources;

    std::vector<InputNote> failed;      // not converted, or not placed, in list order
    std::vector<InputNote> skipped;     // merge: inputs the merger could not use
    std::vector<InputNote> incomplete;  // merge: merged, but pages may be missing
    std::vector<InputNote> remarks;     // converted, with something worth knowing

    std::vector<std::u16string> written;        // every file written, in order
    std::vector<std::u16string> outputFolders;  // the folders they went to, first use first
    // Folders a result could not be written into (no permission, read-only),
    // first failure first.
    std::vector<std::u16string> unwritableFolders;
    int doneCount = 0;  // Cancelled: inputs finished before the stop (converted or taken)

    // Merged: the counts of the merged file.
    int pageCount = 0;
    int bookmarkCount = 0;
    int mergedCount = 0;
    // MergeFailed: the merger's code (4 no pages, 3 not written) and, for a
    // file that could not be written, why.
    int mergeCode = 4;
    std::u16string writeReason;
    std::u16string changedInput;  // the input that changed while the merged file was written

    // The merge log: the reader's and the merger's own lines about the
    // inputs (internal words, file offsets). Shown only as details.
    std::vector<std::u16string> log;
};

}  // namespace quillet
