#pragma once
// The working state of one conversion job, private to the worker thread.
#include <string>
#include <vector>

#include "text/job_report.h"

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
    std::u16string lastFolder;              // without merging: the folder of the last result placed
    std::vector<std::u16string> sweptFolders;  // output folders cleared of stale temporary outputs

    // What the summary is made of: failures, remarks, written files, the end.
    JobReport report;
    std::u16string mergedFile;  // merge: the file written
    bool cancelled = false;     // the job stopped early on request

    int FailCount() const { return static_cast<int>(report.failed.size()); }
};

}  // namespace quillet
