#pragma once
// The files the program is started with: by the desktop's "open with" (the
// desktop entry's %F), by a file manager, or typed in a terminal.
#include <string>
#include <vector>

namespace quillet {

// Every argument after the program name is a path (QApplication has taken
// its own options out by now). A relative path is made absolute against the
// current folder, so that it names the same file when it is handed to an
// instance that runs in another folder. Names keep their bytes.
std::vector<std::u16string> CommandLineFiles(int argc, char** argv);

}  // namespace quillet
