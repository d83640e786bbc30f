/*
 * Reads memory figures from /proc and turns them into a byte limit for one helper and a usage
 * total for a process tree. The limit starts from the environment or the default and is cut to a
 * share of the available memory. The total comes from walking child lists and adding up resident
 * pages. A figure that cannot be read counts as 0 instead of raising an error.
 */
#include "platform/office/helper_memory.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

constexpr std::uint64_t kDefaultLimit = 2ull << 30;
constexpr std::uint64_t kMaxOverrideMiB = 1ull << 30;  // a petabyte: any larger number is a mistake
// Bounds the whole list, the starting process included, so the walk ends even while processes keep
// spawning.
constexpr int kMaxDescendants = 256;

std::uint64_t FromEnvironment() {
    const char* text = std::getenv("QUILLET_OFFICE_MEMORY_MB");
    if (!text || !*text) return 0;
    std::uint64_t mib = 0;
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, mib);
    if (ec != std::errc() || ptr != end || mib < 1 || mib > kMaxOverrideMiB) return 0;
    return mib << 20;
}

std::uint64_t ResidentMemoryOf(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t size = 0, resident = 0;
    // A process that ended during the walk has no statm left and adds nothing.
    if (!(statm >> size >> resident)) return 0;
    long page = ::sysconf(_SC_PAGESIZE);
    return resident * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

// The processes `pid` started (those of all its threads).
void AddChildren(pid_t pid, std::vector<pid_t>& out) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child;
    while (children >> child && out.size() < kMaxDescendants) out.push_back(child);
}

}  // namespace

std::uint64_t AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kib = 0;
        if (fields >> key >> kib && key == "MemAvailable:") return kib * 1024;
    }
    long pages = ::sysconf(_SC_AVPHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

std::uint64_t OfficeHelperMemoryLimit(int sideBySide) {
    std::uint64_t limit = FromEnvironment();
    if (limit == 0) limit = kDefaultLimit;
    const std::uint64_t available = AvailableMemory();
    // With the 2 GiB default, 4 GiB available and four helpers give 1 GiB each; an unknown amount
    // leaves the limit uncut.
    if (available > 0) limit = std::min(limit, available / static_cast<std::uint64_t>(std::max(1, sideBySide)));
    return limit;
}

std::uint64_t ResidentMemoryWithChildren(pid_t pid) {
    std::vector<pid_t> processes{pid};
    // The vector grows while it is walked, which is how grandchildren are reached; an index
    // survives the reallocation that would invalidate iterators.
    for (std::size_t i = 0; i < processes.size(); ++i) AddChildren(processes[i], processes);
    std::uint64_t total = 0;
    for (pid_t p : processes) total += ResidentMemoryOf(p);
    return total;
}

}  // namespace quillet
