/*
 * Appends formatted lines to one process-wide list, dropping debug lines before any formatting
 * while the switch is off. The list has no lock and nothing here empties it, so lines add up
 * across calls.
 */
#include "pdf/merge/merge_log.h"

#include <cstdlib>
#include <cstring>

namespace quillet {

std::vector<std::u16string> MergeLog;
bool mergeDebug = false;

void LogNote(std::u16string_view format, std::initializer_list<FormatArg> args) {
    MergeLog.push_back(FormatBounded(2047, format, args));
}

void LogDebug(std::u16string_view format, std::initializer_list<FormatArg> args) {
    if (!mergeDebug) return;
    MergeLog.push_back(FormatBounded(1023, format, args));
}

void ReadMergeDebugSwitch() {
    const char* value = std::getenv("ORVEL_PDFDBG");
    if (!value) return;
    std::size_t length = std::strlen(value);
    if (length >= 1 && length <= 7 && value[0] == '1') mergeDebug = true;
}

}  // namespace quillet
