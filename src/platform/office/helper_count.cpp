/*
 * Decides how many office helpers to run for a batch: a valid environment override, or else the
 * smallest of a fixed cap, half the cores and what memory allows. Either way the document count
 * limits it.
 */
#include "platform/office/helper_count.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace quillet {
namespace {

constexpr int kMaxByDefault = 4;
constexpr int kMaxOverride = 16;
constexpr std::uint64_t kBytesPerHelper = 700ull << 20;

// MemAvailable of /proc/meminfo (what can be had without swapping), else the
// free physical memory.
std::uint64_t AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    // Stops once the text no longer reads as name, number and unit; sysconf is then asked instead.
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:") return kib * 1024;
    long pages = ::sysconf(_SC_AVPHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

int FromEnvironment() {
    const char* text = ::getenv("QUILLET_OFFICE_JOBS");
    if (!text || !*text) return 0;
    int value = 0;
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    // The whole text must be a number from 1 to 16; "4x", "0" or "17" count as no override.
    if (ec != std::errc() || ptr != end || value < 1 || value > kMaxOverride) return 0;
    return value;
}

}  // namespace

int OfficeHelperCount(int documents) {
    int count = FromEnvironment();
    if (count == 0) {
        long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
        // A single core, or sysconf's -1, halves to 0 and is raised to 1.
        int byCores = static_cast<int>(std::max(1L, cores / 2));
        int byMemory = static_cast<int>(std::max<std::uint64_t>(1, AvailableMemory() / kBytesPerHelper));
        // With 12 cores and 2 GiB available this is min(4, 6, 2) = 2.
        count = std::min({kMaxByDefault, byCores, byMemory});
    }
    // Zero documents still give 1.
    return std::max(1, std::min(count, documents));
}

}  // namespace quillet
