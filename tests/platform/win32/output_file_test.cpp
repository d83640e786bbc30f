// OutputFile, FileLock and file identity on Win32.
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/win32/win32_path.h"
#include "win32/under_wine.h"

namespace quillet {
namespace {

// Gives each test a private folder that ends with a separator and is removed afterwards. Entries
// counts everything in it, which is how the tests notice a temporary file that was left behind.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-output-test-");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }
    std::size_t Entries() { return ListFolder(folder).size(); }
    std::string Read(const std::u16string& path) {
        std::string bytes;
        // The status is ignored, so a failed read shows only when the caller compares the text.
        ReadWholeFile(path, bytes);
        return bytes;
    }
    std::u16string folder;
};

TEST_F(OutputFileTest, PublishedUnderItsNameAndNothingLeftWhenAbandoned) {
    {
        OutputFile file(folder);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("complete"));
        EXPECT_EQ(file.PublishNoReplace(folder + u"结果.pdf").status, PlaceStatus::Done);
        EXPECT_TRUE(file.Published());
    }
    EXPECT_EQ(Read(folder + u"结果.pdf"), "complete");
    DWORD attributes = ::GetFileAttributesW(win32::FileApiPath(folder + u"结果.pdf").c_str());
    // This also fails when the file is missing: GetFileAttributesW then returns a value with all
    // bits set, the hidden bit among them.
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_HIDDEN);
    {
        // Written but never published, so leaving this scope must remove what was written. The
        // single entry counted below is the file published earlier.
        OutputFile abandoned(folder);
        ASSERT_TRUE(abandoned.Open());
        ASSERT_TRUE(abandoned.Write("half"));
    }
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, ANameThatIsTakenIsNeverReplaced) {
    ASSERT_TRUE(WriteNewFile(folder + u"out.pdf", "mine"));
    OutputFile file(folder);
    ASSERT_TRUE(file.Open() && file.Write("new"));
    EXPECT_EQ(file.PublishNoReplace(folder + u"out.pdf").status, PlaceStatus::NameTaken);
    // A refused name doesn't use the file up: the same object is turned down twice, the second
    // time only because letter case is folded, and can still be published under a free name.
    EXPECT_EQ(file.PublishNoReplace(folder + u"OUT.PDF").status, PlaceStatus::NameTaken);
    EXPECT_EQ(file.PublishNoReplace(folder + u"out(2).pdf").status, PlaceStatus::Done);
    EXPECT_EQ(Read(folder + u"out.pdf"), "mine");
    EXPECT_EQ(Read(folder + u"out(2).pdf"), "new");
    // The object is still alive at this point, so the two entries show that publishing itself left
    // no temporary name behind.
    EXPECT_EQ(Entries(), 2u);

    ASSERT_TRUE(WriteNewFile(folder + u"a.pdf", "a"));
    EXPECT_EQ(RenameNoReplace(folder + u"a.pdf", folder + u"out.pdf").status, PlaceStatus::NameTaken);
    EXPECT_EQ(RenameNoReplace(folder + u"a.pdf", folder + u"b.pdf").status, PlaceStatus::Done);
}

TEST_F(OutputFileTest, ReplacingLeavesOneFile) {
    // The first pass replaces an existing file, the second publishes where there is none.
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing);
        std::u16string target = folder + u"merged.pdf";
        // On the second pass this removes the file that the first one published. On the first
        // there is nothing to remove, and the result is ignored.
        RemoveFile(target);
        if (existing) {
            ASSERT_TRUE(WriteNewFile(target, "old"));
        }
        OutputFile file(folder);
        ASSERT_TRUE(file.Open() && file.Write("new"));
        ASSERT_TRUE(file.PublishReplacing(target));
        EXPECT_EQ(Read(target), "new");
        EXPECT_EQ(Entries(), 1u) << "a temporary name was left";
    }
}

TEST_F(OutputFileTest, FailuresSayWhy) {
    OutputFile missing(folder + u"no\\such\\folder\\");
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.Problem(), FileProblem::WriteFailed);

    CancelToken cancel;
    cancel.Cancel();
    OutputFile cancelled(folder);
    ASSERT_TRUE(cancelled.Open());
    std::string bytes = "piece";
    // The token is cancelled before the write starts, so even a single short piece must be
    // refused.
    EXPECT_FALSE(cancelled.Write({FilePiece{bytes}}, cancel));
    // After a write that didn't finish, publishing must fail, so that an incomplete file never
    // appears under a final name.
    EXPECT_EQ(cancelled.PublishNoReplace(folder + u"x.pdf").status, PlaceStatus::Failed);
    EXPECT_FALSE(PathPresent(folder + u"x.pdf"));
}

TEST_F(OutputFileTest, RangeReadsLeaveTheInputWhereACopyStarts) {
    ASSERT_TRUE(WriteNewFile(folder + u"in.jpg", "0123456789"));
    InputFile input = InputFile::Open(folder + u"in.jpg");
    ASSERT_TRUE(input.IsOpen());
    std::string tail;
    ASSERT_TRUE(input.ReadAt(8, 2, tail));
    EXPECT_EQ(tail, "89");
    std::string more = "<";
    // The range is appended to what the string already holds: three bytes from offset 2 are "234",
    // giving "<234".
    ASSERT_TRUE(ReadFileRange(input.Fd(), 2, 3, more));
    EXPECT_EQ(more, "<234");
    OutputFile copy(folder);
    // A ReadFile at a given offset still moves the file pointer of a synchronous handle. Left
    // after the range read above, it would stand at 5, and a copy starting there would hold only
    // "56789".
    ASSERT_TRUE(copy.Open() && copy.CopyFrom(input.Fd(), NeverCancelled()));
    ASSERT_EQ(copy.PublishNoReplace(folder + u"copy.jpg").status, PlaceStatus::Done);
    EXPECT_EQ(Read(folder + u"copy.jpg"), "0123456789");
}

TEST_F(OutputFileTest, LockIsExclusiveUntilReleased) {
    const std::u16string path = folder + u"lock";
    FileLock owner;
    ASSERT_EQ(owner.Create(path), FileLock::State::Held);
    EXPECT_TRUE(owner.StillLinked());
    FileLock other;
    // The lock works between two objects of the same process, not only between processes.
    EXPECT_EQ(other.Open(path), FileLock::State::Busy);
    owner.Release();
    // Held, not Missing: releasing the lock leaves the file in place for the next owner.
    EXPECT_EQ(other.Open(path), FileLock::State::Held);
    EXPECT_EQ(FileLock().Create(path), FileLock::State::Failed);  // never an existing file
    EXPECT_EQ(FileLock().Open(folder + u"none"), FileLock::State::Missing);
    // Whoever holds the lock may remove the file; the holder then sees it gone.
    EXPECT_TRUE(RemoveFile(path));
    // The skip returns from the test here, so the checks above still count under Wine and only the
    // last one is left out.
    if (test::UnderWine()) GTEST_SKIP() << "Wine does not report a pending deletion";
    EXPECT_FALSE(other.StillLinked());
}

TEST_F(OutputFileTest, SameFileByIdentityNotBySpelling) {
    ASSERT_TRUE(WriteNewFile(folder + u"a.pdf", "a"));
    ASSERT_TRUE(WriteNewFile(folder + u"b.pdf", "b"));
    EXPECT_TRUE(IsSameFile(folder + u"a.pdf", folder + u"A.PDF"));
    EXPECT_TRUE(IsSameFile(folder + u"a.pdf", folder + u"./a.pdf"));
    EXPECT_FALSE(IsSameFile(folder + u"a.pdf", folder + u"b.pdf"));
    // A path that names nothing is not the same file as anything.
    EXPECT_FALSE(IsSameFile(folder + u"a.pdf", folder + u"none.pdf"));
}

TEST_F(OutputFileTest, NewFolderHasAnAgeAndFilesHaveNone) {
    // The trailing separator is cut off, so the folder is asked about by its bare name. Zero is a
    // valid age; -1 stands for a file or a missing path, as the checks below show.
    EXPECT_GE(OwnFolderAge(folder.substr(0, folder.size() - 1)), 0);
    ASSERT_TRUE(WriteNewFile(folder + u"a.pdf", "a"));
    EXPECT_EQ(OwnFolderAge(folder + u"a.pdf"), -1);
    EXPECT_EQ(OwnFolderAge(folder + u"none"), -1);
    // 255 characters is the usual limit for one name on Windows file systems.
    EXPECT_GE(FileNameLimit(folder), 255u);
}

}  // namespace
}  // namespace quillet
