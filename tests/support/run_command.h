#pragma once
// Runs an external program for a test (qpdf, pdftoppm, …) and captures its
// standard output. Arguments are passed without a shell.
#include <string>
#include <vector>

namespace quillet::test {

struct CommandResult {
    int exitCode = -1;  // -1 when the program could not be run or was killed
    std::string out;
};

CommandResult RunCommand(const std::vector<std::string>& argv);

// True when `program` is found on PATH.
bool HaveProgram(const std::string& program);

}  // namespace quillet::test
