#pragma once
// The command line of quillet-cli:
//   quillet-cli [--merge] [--merge-name NAME] [--output FILE] [--output-dir DIR]
//               [--page-size original|a4|letter] [--odd-start] PATH...
#include <string>
#include <vector>

#include "job/job_options.h"

namespace quillet {

struct CliArguments {
    bool help = false;
    bool version = false;
    JobOptions options;  // one flag per row of the option table
    std::u16string outputPath;
    std::vector<std::u16string> paths;
};

// Reads the arguments (bytes, as the system passes them; any file name
// survives the conversion). On a usage error returns false and sets `error`.
// Whether the paths and the output folder exist is the caller's matter.
bool ParseCliArguments(int argc, const char* const* argv, CliArguments& out, std::u16string& error);

// The usage text, ending with a line feed.
std::u16string CliUsage();

}  // namespace quillet
