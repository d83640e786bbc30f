#pragma once
// What a command-line program needs from the system: its arguments in UTF-8,
// text on its standard streams, and the requests to stop that the terminal
// or the system send it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/cancel_token.h"

namespace quillet {

// The program's arguments, program name first, as UTF-8 (on Linux the bytes
// as given; on Windows the wide-character command line, so that no name is
// lost to the ANSI code page).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

enum class StandardStream { Output, Error };

// Writes `text` unbuffered to the stream: UTF-8, or on a Windows console its
// wide characters. A closed pipe ends the write, not the program.
void WriteStandardText(StandardStream stream, std::u16string_view text);

// From now on the requests to stop set `token`: SIGINT, SIGTERM and SIGHUP
// on Linux (one the caller chose to ignore stays ignored; a second one of the
// same kind ends the program at once); Ctrl+C, Ctrl+Break and closing the
// console on Windows. The token must live as long as the program.
void CancelOnStopRequests(CancelToken& token);

// 128 + the number of the signal that asked to stop, as shells expect;
// 0 when none came.
int StopRequestExitStatus();

}  // namespace quillet
