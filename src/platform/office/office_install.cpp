/*
 * Looks for a LibreOffice program folder by testing which files exist on disk; nothing is loaded
 * or run. FindOfficeInstallation takes either the one folder named by the environment or an
 * ordered candidate list, PATH first, and has InspectOfficeProgramDir decide what counts. The
 * first candidate with both modules ends the search, so the order of the list matters.
 */
#include "platform/office/office_install.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace quillet {
namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Works on the text alone: "/usr/bin/soffice" gives "/usr/bin", "/soffice" gives "/" and a bare
// name gives ".".
std::string Parent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// The program folder of the first `soffice` on PATH, with symbolic links
// resolved (Debian's /usr/bin/soffice points into the installation).
std::string ProgramDirFromPath() {
    const char* path = ::getenv("PATH");
    if (!path) return {};
    std::string list = path;
    std::size_t start = 0;
    // Past the last entry `start` becomes size + 1, which ends the loop: for "/a:/b" it goes 0, 3,
    // 6.
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        std::string candidate = dir + "/soffice";
        if (::access(candidate.c_str(), X_OK) != 0) continue;
        char resolved[PATH_MAX];
        if (!::realpath(candidate.c_str(), resolved)) continue;
        return Parent(resolved);
    }
    return {};
}

std::vector<std::string> UsualProgramDirs() {
    std::vector<std::string> dirs = {"/usr/lib/libreoffice/program", "/usr/lib64/libreoffice/program",
                                     "/usr/local/lib/libreoffice/program"};
    // Upstream packages install into /opt/libreofficeX.Y; newest name last.
    std::vector<std::string> opt;
    if (DIR* d = ::opendir("/opt")) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name.rfind("libreoffice", 0) == 0) opt.push_back("/opt/" + name + "/program");
        }
        ::closedir(d);
    }
    // Sorting through reverse iterators gives descending text order, so
    // /opt/libreoffice7.6/program is tried before /opt/libreoffice7.4/program.
    std::sort(opt.rbegin(), opt.rend());
    dirs.insert(dirs.end(), opt.begin(), opt.end());
    return dirs;
}

}  // namespace

OfficeInstallation InspectOfficeProgramDir(const std::string& programDir) {
    OfficeInstallation found;
    if (programDir.empty()) return found;
    // Either library is enough. With neither, programDir stays empty, which is how
    // FindOfficeInstallation sees that the folder does not count.
    if (!IsFile(programDir + "/libmergedlo.so") && !IsFile(programDir + "/libsofficeapp.so"))
        return found;
    found.programDir = programDir;
    std::string registry = Parent(programDir) + "/share/registry/";
    found.hasWriter = IsFile(programDir + "/libswlo.so") && IsFile(registry + "writer.xcd");
    found.hasImpress = IsFile(programDir + "/libsdlo.so") && IsFile(registry + "impress.xcd");
    return found;
}

OfficeInstallation FindOfficeInstallation() {
    if (const char* forced = ::getenv("QUILLET_OFFICE_PROGRAM_DIR"))
        return InspectOfficeProgramDir(forced);
    std::vector<std::string> candidates;
    if (std::string fromPath = ProgramDirFromPath(); !fromPath.empty()) candidates.push_back(fromPath);
    for (std::string& dir : UsualProgramDirs()) candidates.push_back(std::move(dir));
    OfficeInstallation best;
    for (const std::string& dir : candidates) {
        OfficeInstallation found = InspectOfficeProgramDir(dir);
        if (found.hasWriter && found.hasImpress) return found;
        // The flags add up to 0, 1 or 2, and only a strictly higher sum replaces an earlier find:
        // a folder with Writer alone beats one with neither, but not an earlier one with Impress
        // alone.
        if (best.programDir.empty() || (found.hasWriter + found.hasImpress > best.hasWriter + best.hasImpress))
            if (!found.programDir.empty()) best = found;
    }
    return best;
}

}  // namespace quillet
