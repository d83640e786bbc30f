#pragma once
// The working state of one conversion job, private to the worker thread.
#include <string>
#include <vector>

namespace quillet {

// One input that yielded a PDF.
struct JobItem {
    std::u16string pdfPath;  // the input itself, or its temporary result
    std::u16string title;    // stem of the input's file name
    std::u16string source;   // the input path
    bool converted = false;  // true for a temporary result of a conversion
};

struct JobState {
    std::vector<JobItem> items;  // in input order; failed inputs have none

    std::vector<std::u16string> tempFiles;  // every temporary result, deleted at the end
    int failCount = 0;
    std::u16string failureText;  // one line per failed input or failed placement
    int noteCount = 0;
    std::u16string noteText;     // one line per input converted with a remark

    // Without merging: results placed beside their sources so far.
    int publishedCount = 0;
    std::u16string lastFolder;                 // the folder of the last result placed
    std::vector<std::u16string> outputFolders;  // every folder a result went to, first use first
    std::vector<std::u16string> sweptFolders;   // output folders cleared of stale temporary outputs

    std::u16string statusWord = u"完成";
    std::u16string message;

    std::u16string mergedFile;  // merge: the file written
    int skippedCount = 0;      // merge: inputs the merger could not use
    bool mergeFailed = false;  // merge: no merged file was written
    bool cancelled = false;    // the job stopped early on request
};

}  // namespace quillet
