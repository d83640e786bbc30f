#pragma once
// The merge log: the process-wide list of lines in which the reader and the
// merger explain what they did with each input. Lines of LogNote are always
// recorded (cut at 2047 code units); lines of LogDebug only while mergeDebug
// is on (cut at 1023). Used from the one thread that runs a merge.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_format.h"

namespace quillet {

extern std::vector<std::u16string> MergeLog;
extern bool mergeDebug;

void LogNote(std::u16string_view format, std::initializer_list<FormatArg> args = {});
void LogDebug(std::u16string_view format, std::initializer_list<FormatArg> args = {});

// Switches mergeDebug on when ORVEL_PDFDBG is 1 to 7 characters long and
// starts with "1"; never switches it off.
void ReadMergeDebugSwitch();

}  // namespace quillet
