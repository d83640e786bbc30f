#pragma once
// The working state of one conversion job, private to the worker thread.
#include <string>
#include <vector>

namespace quillet {

struct JobState {
    // One entry per input that yielded a PDF, in input order.
    std::vector<std::u16string> pdfPaths;  // the input itself, or its temporary result
    std::vector<std::u16string> titles;    // stem of the input's file name
    std::vector<std::u16string> sources;   // the input path
    std::vector<bool> converted;           // true for a temporary result of a conversion

    std::vector<std::u16string> tempFiles;  // every temporary result, deleted at the end
    int failCount = 0;
    std::u16string failureText;  // one line per failed input or failed placement

    std::u16string statusWord = u"完成";
    std::u16string message;

    int skippedCount = 0;      // merge: inputs the merger could not use
    bool mergeFailed = false;  // merge: no merged file was written
};

}  // namespace quillet
