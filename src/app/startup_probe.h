#pragma once
// A start-up measurement: with QUILLET_STARTUP_PROBE set in the environment,
// the program prints how long after the process started its window was first
// exposed on screen (and the size it was shown at), then closes the window as
// a user would, which ends the program. Without the variable nothing happens.
#include <chrono>

class QWidget;

namespace quillet {

// Call before the window is shown; `mainStart` is taken at the top of main.
void InstallStartupProbe(QWidget* window, std::chrono::steady_clock::time_point mainStart);

}  // namespace quillet
