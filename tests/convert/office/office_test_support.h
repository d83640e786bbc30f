#pragma once
// Shared pieces of the tests that run real conversions through LibreOffice.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillet::test {

// A private folder removed with everything in it at the end (native path,
// trailing slash).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }
    std::u16string U16(const std::string& name) const;

private:
    std::string path_;
};

// Sets (or, with nullopt, removes) an environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();

private:
    std::string name_;
    std::optional<std::string> old_;
};

std::string Fixture(const std::string& name);  // path of tests/convert/data/office/<name>
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// Unpacks a gzip fixture into `target`.
void Gunzip(const std::string& source, const std::string& target);

// Standard output of a shell command (stderr discarded).
std::string Shell(const std::string& command);
std::string PdfText(const std::string& pdf);
int PdfPages(const std::string& pdf);
// The first page's size in points as pdfinfo reports it, e.g. "595.304 x 841.89".
std::string PdfPageSize(const std::string& pdf);
// `utf8` re-encoded into `charset` with iconv.
std::string Encode(const std::string& utf8, const char* charset);
// True when pdffonts lists a font with Chinese glyphs.
bool HasCjkFont(const std::string& pdf);

// Processes whose parent is this process.
std::vector<pid_t> ChildProcesses();
// True when some process still belongs to process group `group`.
bool ProcessGroupAlive(pid_t group);
// Entries directly inside a folder.
std::vector<std::string> FolderEntries(const std::string& folder);
// Waits until `path` exists; false when it has not appeared within `bound`.
bool WaitForFile(const std::string& path, std::chrono::seconds bound = std::chrono::seconds(120));

}  // namespace quillet::test
