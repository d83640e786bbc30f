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

#include "fixture_bytes.h"
#include "make_folders.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace quillet::test {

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
