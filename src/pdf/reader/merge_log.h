#pragma once
// The lines in which the reader and the merger explain what they did with an
// input. Notes are always recorded (cut at 2047 code units); debug lines only
// when the log was made with debugging on (cut at 1023), and their arguments
// are not formatted otherwise.
//
// A log is a plain value: each document and each input of a merge writes its
// own, and the merge appends them in input order, so no two threads ever
// share one.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_format.h"

namespace quillet {

class MergeLog {
public:
    MergeLog() = default;
    explicit MergeLog(bool debug) : debug_(debug) {}

    bool Debug() const { return debug_; }

    void LogNote(std::u16string_view format, std::initializer_list<FormatArg> args = {});
    void LogDebug(std::u16string_view format, std::initializer_list<FormatArg> args = {});

    const std::vector<std::u16string>& Lines() const { return lines_; }
    // Appends the lines of `other` after this log's own, leaving `other` empty.
    void Append(MergeLog&& other);
    void Clear() { lines_.clear(); }

private:
    bool debug_ = false;
    std::vector<std::u16string> lines_;
};

// The debug switch as the environment sets it: on when ORVEL_PDFDBG is 1 to 7
// characters long and starts with "1". Read by whoever starts a merge.
bool MergeDebugFromEnvironment();

}  // namespace quillet
