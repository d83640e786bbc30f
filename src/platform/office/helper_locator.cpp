/*
 * Derives candidate paths from the folder of the running executable and returns the first one the
 * process may execute. The installed layouts are tried before the climb through parent folders, so
 * an installed helper wins over a built one.
 */
#include "platform/office/helper_locator.h"

#include <unistd.h>

#include <vector>

namespace quillet {
namespace {

constexpr const char* kHelperName = "quillet-office";
constexpr const char* kBuildPlace = "/src/platform/office/quillet-office";
constexpr int kLevelsUp = 4;

std::string RunningProgramDir() {
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    auto slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string LocateOfficeHelper() {
    std::string dir = RunningProgramDir();
    if (dir.empty()) return {};
    if (std::string beside = dir + "/" + kHelperName; Executable(beside)) return beside;
    if (std::string libexec = dir + "/../libexec/quillet/" + kHelperName; Executable(libexec))
        return libexec;
    // Tries the starting folder and up to four parents. From /b/src/cli it looks under /b/src/cli,
    // /b/src and /b; erasing the last slash then leaves an empty string, which ends the loop.
    for (int level = 0; level <= kLevelsUp && !dir.empty(); ++level) {
        if (std::string built = dir + kBuildPlace; Executable(built)) return built;
        auto slash = dir.find_last_of('/');
        if (slash == std::string::npos) break;
        dir.erase(slash);
    }
    return {};
}

}  // namespace quillet
