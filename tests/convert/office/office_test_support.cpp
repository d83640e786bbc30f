/*
 * Gives the tests temporary folders, scoped environment changes, file and charset helpers, and
 * views of PDFs and running processes. The PDF helpers run command line tools through Shell and
 * search the text they print, so a tool that is missing shows up as empty output, not as an
 * exception. The process helpers share EachProcess, which walks /proc and reads each entry with
 * StatOf. TempDir and ScopedEnv undo their work in their destructors, so they must outlive
 * whatever depends on them.
 */
#include "office_test_support.h"

#include <dirent.h>
#include <iconv.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/files.h"
#include "platform/utf.h"

namespace quillet::test {

TempDir::TempDir() {
    path_ = ToUtf8(MakePrivateFolder(TempFolderPath(), u"office-test-"));
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() { RemoveTree(FromUtf8(path_)); }

// Joins without adding a separator, so it relies on path_ ending in a slash.
std::u16string TempDir::U16(const std::string& name) const { return FromUtf8(path_ + name); }

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The value is copied at once because setenv may invalidate the pointer getenv returned. A
    // variable set to an empty string is kept as such and stays distinct from one that was not
    // set.
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

std::string Fixture(const std::string& name) {
    return std::string(QUILLET_TEST_DATA) + "/convert/data/office/" + name;
}

// A file that cannot be opened gives an empty string; StatOf relies on this for processes that
// have just ended.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void Gunzip(const std::string& source, const std::string& target) {
    gzFile in = ::gzopen(source.c_str(), "rb");
    if (!in) throw std::runtime_error("cannot open " + source);
    std::string bytes;
    char buffer[65536];
    int n;
    while ((n = ::gzread(in, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    ::gzclose(in);
    WriteBytes(target, bytes);
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    // A failed start and a command without output look the same to the caller, and the exit status
    // is dropped.
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string PdfText(const std::string& pdf) { return Shell("pdftotext -q '" + pdf + "' -"); }

int PdfPages(const std::string& pdf) {
    std::string info = Shell("pdfinfo '" + pdf + "'");
    auto at = info.find("Pages:");
    // Skips the six characters of "Pages:"; atoi passes over the padding and stops after the
    // digits. The result is -1 when pdfinfo printed no such line.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::string PdfPageSize(const std::string& pdf) {
    std::string info = Shell("pdfinfo '" + pdf + "'");
    auto at = info.find("Page size:");
    if (at == std::string::npos) return {};
    // From "Page size:      595.304 x 841.89 pts (A4)" this skips the label's ten characters and
    // the padding, then cuts before " pts", leaving "595.304 x 841.89".
    auto start = info.find_first_not_of(' ', at + 10);
    auto end = info.find(" pts", start);
    return end == std::string::npos ? std::string() : info.substr(start, end - start);
}

std::string Encode(const std::string& utf8, const char* charset) {
    iconv_t cd = ::iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no iconv for ") + charset);
    // Four output bytes for each input byte, plus 16 spare for a byte order mark that some
    // charsets write even for empty input.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* dst = out.data();
    std::size_t r = ::iconv(cd, &in, &inLeft, &dst, &outLeft);
    ::iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) throw std::runtime_error(std::string("cannot encode in ") + charset);
    // iconv lowers outLeft as it writes, so the difference is the length produced.
    out.resize(out.size() - outLeft);
    return out;
}

bool HasCjkFont(const std::string& pdf) {
    std::string fonts = Shell("pdffonts '" + pdf + "'");
    for (const char* name : {"CJK", "WenQuanYi", "wqy", "MicroHei", "ZenHei", "Droid"})
        if (fonts.find(name) != std::string::npos) return true;
    return false;
}

namespace {

// Fields 4 (ppid) and 5 (pgrp) of /proc/PID/stat, after the command's ")".
// A zombie counts as gone: it has ended and waits only to be reaped.
bool StatOf(const std::string& pid, long& ppid, long& pgrp) {
    std::string stat = ReadBytes("/proc/" + pid + "/stat");
    // The command name may itself contain ")", so the last one is taken: in "7 (a) b) S 1 7" the
    // fields begin at "S".
    auto close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    return fields >> state >> ppid >> pgrp && state != "Z" && state != "X";
}

template <class Visit>
void EachProcess(Visit visit) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    while (dirent* e = ::readdir(proc)) {
        std::string name = e->d_name;
        // Only the all-digit names in /proc are processes. This also makes the stol below certain
        // to find a number.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        long ppid = 0, pgrp = 0;
        if (StatOf(name, ppid, pgrp)) visit(static_cast<pid_t>(std::stol(name)), ppid, pgrp);
    }
    ::closedir(proc);
}

}  // namespace

std::vector<pid_t> ChildProcesses() {
    std::vector<pid_t> children;
    pid_t self = ::getpid();
    EachProcess([&](pid_t pid, long ppid, long) {
        if (ppid == self) children.push_back(pid);
    });
    return children;
}

// Matches on the group and not on the parent, so descendants that were handed to another parent
// still count.
bool ProcessGroupAlive(pid_t group) {
    bool alive = false;
    EachProcess([&](pid_t, long, long pgrp) {
        if (pgrp == group) alive = true;
    });
    return alive;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const FolderEntry& e : ListFolder(FromUtf8(folder))) names.push_back(ToUtf8(e.name));
    return names;
}

bool WaitForFile(const std::string& path, std::chrono::seconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    // Existence is tested before the deadline, so a file already there succeeds even with a bound
    // of zero. Only existence is checked; the writer may not have finished.
    while (::access(path.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace quillet::test
