#pragma once
// Small fixtures for the job and command-line tests: a minimal PDF written in
// the test, and a scratch folder whose temporary path (TMPDIR) is private, so
// that the tests can tell whether a job left anything behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/utf.h"

namespace quillet::test {

// A valid PDF with `pages` empty pages and a correct cross-reference table.
inline std::string MinimalPdf(int pages) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
    std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// A scratch folder with an inputs area and a private temporary path.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("TMPDIR");
        hadTmpdir_ = previous != nullptr;
        if (hadTmpdir_) previousTmpdir_ = previous;
        root = MakePrivateFolder(TempFolderPath(), u"quillet-job-test-");
        ASSERT_FALSE(root.empty());
        tmp = root + u"tmp/";
        ASSERT_TRUE(MakeFolder(u"tmp"));
        ::setenv("TMPDIR", NativePath(tmp).c_str(), 1);
    }
    void TearDown() override {
        if (hadTmpdir_)
            ::setenv("TMPDIR", previousTmpdir_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        RemoveTree(root);
    }

    // Creates root + relative (and its parents) as a folder.
    bool MakeFolder(const std::u16string& relative) {
        std::error_code ec;
        std::filesystem::create_directories(NativePath(root + relative), ec);
        return !ec;
    }
    // Writes root + relative and returns its path.
    std::u16string Write(const std::u16string& relative, const std::string& bytes) {
        std::u16string path = root + relative;
        std::u16string parent = path.substr(0, path.rfind(u'/'));
        std::error_code ec;
        std::filesystem::create_directories(NativePath(parent), ec);
        EXPECT_TRUE(WriteNewFile(path, bytes)) << ToUtf8(path);
        return path;
    }
    std::u16string Pdf(const std::u16string& relative, int pages = 1) {
        return Write(relative, MinimalPdf(pages));
    }
    // Names inside root + relative, sorted.
    std::vector<std::string> Names(const std::u16string& relative) {
        std::vector<std::string> names;
        for (const FolderEntry& e : ListFolder(root + relative)) names.push_back(ToUtf8(e.name));
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read(const std::u16string& path) {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    }

    std::u16string root;  // with a trailing separator
    std::u16string tmp;   // what the job sees as its temporary path

private:
    bool hadTmpdir_ = false;
    std::string previousTmpdir_;
};

}  // namespace quillet::test
