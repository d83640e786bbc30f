#pragma once
// Small fixtures for the job and command-line tests: a minimal PDF written in
// the test, and a scratch folder whose temporary path (TMPDIR) is private, so
// that the tests can tell whether a job left anything behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "make_folders.h"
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

// A 2 x 2 truecolour PNG.
inline std::string TinyPng() {
    static const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02"
        "\x00\x00\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41"
        "\x54\x78\x9c\x63\xf8\xcf\x00\x04\xff\x19\x20\x14\x00\x1b\xf2\x03\xfd\xd6\x96\xf2"
        "\x2b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    return std::string(bytes, sizeof bytes - 1);
}

// A 2 x 2 BMP of 24 bits per pixel at 72 dpi.
inline std::string TinyBmp() {
    static const char bytes[] =
        "\x42\x4d\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00"
        "\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x10\x00\x00\x00\x13\x0b"
        "\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\x00\x00"
        "\x00\x00\x00\x00\xff\xff\x00\x00\x00\x00";
    return std::string(bytes, sizeof bytes - 1);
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
        return test::MakeFolders(root + relative);
    }
    // Writes root + relative and returns its path.
    std::u16string Write(const std::u16string& relative, const std::string& bytes) {
        std::u16string path = root + relative;
        std::u16string parent = path.substr(0, path.rfind(u'/'));
        test::MakeFolders(parent);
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
