/*
 * Takes the helper count from the environment or, failing that, from cores and available memory,
 * then fits it to the number of documents.
 */
#include "platform/office/helper_count.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/office/helper_memory.h"

namespace quillet {
namespace {

constexpr int kMaxByDefault = 4;
constexpr int kMaxOverride = 16;
constexpr std::uint64_t kBytesPerHelper = 700ull << 20;

int FromEnvironment() {
    const char* text = ::getenv("QUILLET_OFFICE_JOBS");
    if (!text || !*text) return 0;
    int value = 0;
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    // The number must fill the whole text, so "4x" counts as unset, as does 17; 0 sends the caller
    // to the computed count.
    if (ec != std::errc() || ptr != end || value < 1 || value > kMaxOverride) return 0;
    return value;
}

}  // namespace

int OfficeHelperCount(int documents) {
    int count = FromEnvironment();
    if (count == 0) {
        long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
        int byCores = static_cast<int>(std::max(1L, cores / 2));
        // With 8 cores and 2 GiB available this gives min(4, 4, 2) = 2; unknown memory (0) still
        // allows one.
        int byMemory = static_cast<int>(std::max<std::uint64_t>(1, AvailableMemory() / kBytesPerHelper));
        count = std::min({kMaxByDefault, byCores, byMemory});
    }
    return std::max(1, std::min(count, documents));
}

}  // namespace quillet
