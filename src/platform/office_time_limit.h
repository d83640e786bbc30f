#pragma once
// How long one office conversion may take before it is given up.
#include <chrono>

namespace quillet {

// QUILLET_OFFICE_TIMEOUT seconds (a positive number), 120 by default.
std::chrono::milliseconds OfficeRequestTimeLimit();

}  // namespace quillet
