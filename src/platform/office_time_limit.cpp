/*
 * Reads the limit from the environment and falls back to 120 seconds when the text is not entirely
 * a number in range.
 */
#include "platform/office_time_limit.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace quillet {

std::chrono::milliseconds OfficeRequestTimeLimit() {
    const char* text = std::getenv("QUILLET_OFFICE_TIMEOUT");
    if (text && *text) {
        double seconds = 0;
        const char* end = text + std::strlen(text);
        auto [ptr, ec] = std::from_chars(text, end, seconds);
        // "90s" fails at ptr == end; 1.2346 rounds to 1235 ms.
        if (ec == std::errc() && ptr == end && seconds > 0 && seconds <= 1e7)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
    }
    return std::chrono::seconds(120);
}

}  // namespace quillet
