/*
 * Tests that an output file gets its name only once it is complete. The path is Open, Write and
 * then one of the two publishing calls, and an object destroyed before publishing leaves nothing
 * behind. The tests watch this from outside through folder entries, contents and permission bits,
 * and the last one covers moves between file systems.
 */
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

// Each test has a folder of its own, so Entries counts only what that test created. A leftover
// temporary name would show up there.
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
        ReadWholeFile(path, bytes);
        return bytes;
    }
    // Returns the permission bits without the file type, or 0 when the path cannot be examined.
    unsigned Mode(const std::u16string& path) {
        struct stat st;
        return ::stat(NativePath(path).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    std::u16string folder;
};

TEST_F(OutputFileTest, NoNameUntilPublishedAndNothingLeftWhenAbandoned) {
    {
        OutputFile file(folder);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("complete"));
        EXPECT_EQ(Entries(), 0u) << "an unfinished output has a name";
        PlaceResult placed = file.PublishNoReplace(folder + u"out.pdf");
        EXPECT_EQ(placed.status, PlaceStatus::Done);
        EXPECT_TRUE(file.Published());
    }
    EXPECT_EQ(Read(folder + u"out.pdf"), "complete");
    // The mode an ordinary new file would get: with a umask of 022 this is 0644.
    EXPECT_EQ(Mode(folder + u"out.pdf"), 0666u & ~CurrentUmask());
    {
        // Leaving this block destroys the unpublished file, so only out.pdf remains to be counted.
        OutputFile abandoned(folder);
        ASSERT_TRUE(abandoned.Open());
        ASSERT_TRUE(abandoned.Write("half"));
    }
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, ANameThatIsTakenIsNeverReplaced) {
    ASSERT_TRUE(WriteNewFile(folder + u"out.pdf", "mine"));
    // The link points nowhere, but its name is taken all the same. A check that followed the link
    // would take the name for free.
    ASSERT_EQ(::symlink("nowhere", NativePath(folder + u"link.pdf").c_str()), 0);
    OutputFile file(folder);
    ASSERT_TRUE(file.Open() && file.Write("new"));
    EXPECT_EQ(file.PublishNoReplace(folder + u"out.pdf").status, PlaceStatus::NameTaken);
    EXPECT_EQ(file.PublishNoReplace(folder + u"link.pdf").status, PlaceStatus::NameTaken);
    // A refused name does not use up the output: the same object and its written bytes can still
    // be published under another.
    EXPECT_EQ(file.PublishNoReplace(folder + u"out(2).pdf").status, PlaceStatus::Done);
    EXPECT_EQ(Read(folder + u"out.pdf"), "mine");
    EXPECT_EQ(Read(folder + u"out(2).pdf"), "new");
    EXPECT_EQ(Entries(), 3u);
}

TEST_F(OutputFileTest, ReplacingKeepsTheModeOfTheReplacedFile) {
    for (unsigned existing : {0600u, 0640u, 0755u, 0u}) {  // 0: no file there
        SCOPED_TRACE(existing);
        std::u16string target = folder + u"merged.pdf";
        // Clears the result of the previous round, so the round without a file really starts
        // without one.
        RemoveFile(target);
        if (existing != 0) {
            ASSERT_TRUE(WriteNewFile(target, "old"));
            // Set explicitly, because the umask could have removed bits when the file was created.
            ASSERT_EQ(::chmod(NativePath(target).c_str(), existing), 0);
        }
        OutputFile file(folder);
        ASSERT_TRUE(file.Open() && file.Write("new"));
        ASSERT_TRUE(file.PublishReplacing(target));
        EXPECT_EQ(Read(target), "new");
        EXPECT_EQ(Mode(target), existing != 0 ? existing : 0666u & ~CurrentUmask());
        EXPECT_EQ(Entries(), 1u) << "a temporary name was left";
    }
}

TEST_F(OutputFileTest, FailuresSayWhy) {
    OutputFile missing(folder + u"no/such/folder/");
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.Problem(), FileProblem::WriteFailed);

    CancelToken cancel;
    cancel.Cancel();
    OutputFile cancelled(folder);
    ASSERT_TRUE(cancelled.Open());
    std::string bytes = "piece";
    EXPECT_FALSE(cancelled.Write({FilePiece{bytes}}, cancel));
    // After a cancelled write the content is incomplete, so publishing must fail as well, and the
    // folder stays empty.
    EXPECT_EQ(cancelled.PublishNoReplace(folder + u"x.pdf").status, PlaceStatus::Failed);
    EXPECT_EQ(Entries(), 0u);

    if (::geteuid() != 0) {  // permissions do not bind root
        // Mode 0500 allows listing and entering the folder but not creating files in it.
        ASSERT_EQ(::chmod(NativePath(folder).c_str(), 0500), 0);
        OutputFile denied(folder);
        EXPECT_FALSE(denied.Open());
        EXPECT_EQ(denied.Problem(), FileProblem::NoWritePermission);
        ::chmod(NativePath(folder).c_str(), 0700);
    }
}

// Moves across file systems copy into an unnamed file in the target folder:
// the target name never shows a partial file, and a taken name stays as it is.
TEST_F(OutputFileTest, MovesAcrossFileSystemsNameOnlyCompleteFiles) {
    struct stat here, shm;
    // Differing device numbers show that the two folders lie on separate file systems. Without
    // that a plain rename would do and the copying would go untested.
    if (::stat(NativePath(folder).c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system (/dev/shm) to move across";
    std::u16string other = MakePrivateFolder(u"/dev/shm/", u"quillet-output-test-");
    ASSERT_FALSE(other.empty());
    std::string big(8 << 20, 'x');
    ASSERT_TRUE(WriteNewFile(other + u"a.pdf", big));
    ASSERT_TRUE(WriteNewFile(folder + u"taken.pdf", "mine"));
    // RenameNoReplace only reports the boundary, while MoveFileNoReplace below gets across it by
    // copying.
    EXPECT_EQ(RenameNoReplace(other + u"a.pdf", folder + u"a.pdf").status, PlaceStatus::OtherFileSystem);
    EXPECT_FALSE(MoveFileNoReplace(other + u"a.pdf", folder + u"taken.pdf"));
    EXPECT_EQ(Read(folder + u"taken.pdf"), "mine");
    // The source may go only after its content has arrived, so a refused move leaves it in place.
    EXPECT_TRUE(PathPresent(other + u"a.pdf"));

    CancelToken cancel;
    cancel.Cancel();
    EXPECT_FALSE(MoveFileNoReplace(other + u"a.pdf", folder + u"a.pdf", cancel));
    EXPECT_FALSE(PathPresent(folder + u"a.pdf"));

    // This also shows that the cancelled attempt left the source whole.
    ASSERT_TRUE(MoveFileNoReplace(other + u"a.pdf", folder + u"a.pdf"));
    EXPECT_EQ(Read(folder + u"a.pdf"), big);
    EXPECT_FALSE(PathPresent(other + u"a.pdf"));
    // taken.pdf and the moved a.pdf, with no trace of the failed attempts.
    EXPECT_EQ(Entries(), 2u);
    // TearDown knows only the first folder, so the second is removed here.
    RemoveTree(other);
}

}  // namespace
}  // namespace quillet
