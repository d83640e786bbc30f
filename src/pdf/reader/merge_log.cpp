/*
 * Formats note and debug lines to a bounded length and collects them in one vector, which moves
 * from log to log when they are joined.
 */
#include "pdf/reader/merge_log.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace quillet {

void MergeLog::LogNote(std::u16string_view format, std::initializer_list<FormatArg> args) {
    lines_.push_back(FormatBounded(2047, format, args));
}

void MergeLog::LogDebug(std::u16string_view format, std::initializer_list<FormatArg> args) {
    if (!debug_) return;
    lines_.push_back(FormatBounded(1023, format, args));
}

void MergeLog::Append(MergeLog&& other) {
    // With no lines here yet, the swap takes over the whole vector without moving single strings,
    // and it leaves the other log empty as the clear below does.
    if (lines_.empty()) {
        lines_.swap(other.lines_);
        return;
    }
    lines_.insert(lines_.end(), std::make_move_iterator(other.lines_.begin()),
                  std::make_move_iterator(other.lines_.end()));
    other.lines_.clear();
}

bool MergeDebugFromEnvironment() {
    const char* value = std::getenv("ORVEL_PDFDBG");
    if (!value) return false;
    const std::size_t length = std::strlen(value);
    return length >= 1 && length <= 7 && value[0] == '1';
}

}  // namespace quillet
