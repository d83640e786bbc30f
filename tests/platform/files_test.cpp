#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/utf.h"

namespace quillet {
namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-files-test-");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }
    std::u16string folder;
};

TEST_F(FilesTest, PrivateFolderIsOwnerOnly) {
    struct stat st;
    ASSERT_EQ(::stat(NativePath(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.back(), u'/');
}

TEST_F(FilesTest, NewFileNeverReplacesAndMovesNeverReplace) {
    std::u16string a = folder + u"a.pdf", b = folder + u"b.pdf";
    ASSERT_TRUE(WriteNewFile(a, "first"));
    EXPECT_FALSE(WriteNewFile(a, "second"));
    ASSERT_TRUE(WriteNewFile(b, "other"));
    EXPECT_FALSE(MoveFileNoReplace(a, b));
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(b, bytes), ReadStatus::Ok);
    EXPECT_EQ(bytes, "other");
    EXPECT_TRUE(MoveFileNoReplace(a, folder + u"c.pdf"));
    EXPECT_EQ(GetEntryType(a), EntryType::None);
}

TEST_F(FilesTest, ReplacingWriteLeavesNoTemporaryFile) {
    std::u16string target = folder + u"合并.pdf";
    ASSERT_TRUE(WriteFileReplacing(target, "one"));
    ASSERT_TRUE(WriteFileReplacing(target, "two"));
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(target, bytes), ReadStatus::Ok);
    EXPECT_EQ(bytes, "two");
    EXPECT_EQ(ListFolder(folder).size(), 1u);
    EXPECT_FALSE(WriteFileReplacing(folder + u"missing/x.pdf", "x"));
}

TEST_F(FilesTest, ReadStatuses) {
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(folder + u"none", bytes), ReadStatus::OpenFailed);
    ASSERT_TRUE(WriteNewFile(folder + u"empty", ""));
    EXPECT_EQ(ReadWholeFile(folder + u"empty", bytes), ReadStatus::EmptyFile);
    EXPECT_EQ(ReadWholeFile(folder, bytes), ReadStatus::OpenFailed);
}

}  // namespace
}  // namespace quillet
