#pragma once
// Where the quillet-office helper executable is.
#include <string>

namespace quillet {

// Beside the running program first (an installed layout), then the build
// tree's place for it, searched from the running program's folder upwards (so
// the command-line tool, the window and the tests of a build all find the
// build's helper). Empty when there is none.
std::string LocateOfficeHelper();

}  // namespace quillet
