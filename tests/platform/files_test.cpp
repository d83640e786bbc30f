/*
 * Checks the file layer on a real file system: private folders, writes and moves that never
 * replace, replacing writes, and opening input files. The fixture gives each test its own folder,
 * whose path ends in a slash so that names are simply appended. Failures are expected as a status
 * plus a FileProblem, from which the user's message is made. The last test needs no folder and
 * checks those messages and the mapping from errno.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "odd_files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-files-test-");
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty folder path.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }
    std::u16string folder;
};

TEST_F(FilesTest, PrivateFolderIsOwnerOnly) {
    struct stat st;
    ASSERT_EQ(::stat(NativePath(folder).c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permissions.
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
    // This move also shows that the refused one left its source in place. The name c.pdf is free,
    // so it succeeds, and the old name must then be gone.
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
    // After two writes the target is the single entry, so neither write left a temporary file
    // beside it.
    EXPECT_EQ(ListFolder(folder).size(), 1u);
    // A missing parent folder makes the write fail; it is not created on the way.
    EXPECT_FALSE(WriteFileReplacing(folder + u"missing/x.pdf", "x"));
}

TEST_F(FilesTest, ReadStatuses) {
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(folder + u"none", bytes), ReadStatus::OpenFailed);
    ASSERT_TRUE(WriteNewFile(folder + u"empty", ""));
    // An empty file has its own status, so callers can tell it from one that could not be opened.
    // A folder counts as an open failure.
    EXPECT_EQ(ReadWholeFile(folder + u"empty", bytes), ReadStatus::EmptyFile);
    EXPECT_EQ(ReadWholeFile(folder, bytes), ReadStatus::OpenFailed);
}

TEST_F(FilesTest, InputsOpenAtOnceAndOnlyAsRegularFiles) {
    const std::string f = NativePath(folder);
    ASSERT_TRUE(WriteNewFile(folder + u"file.pdf", "%PDF-"));
    // A relative link target is resolved from the folder of the link, so "file.pdf" means the file
    // just written and not one in the working directory.
    ASSERT_TRUE(test::MakeSymlink("file.pdf", f + "link.pdf"));
    ASSERT_TRUE(test::MakeFifo(f + "fifo.pdf"));
    ASSERT_TRUE(test::MakeSocket(f + "socket.pdf"));
    ASSERT_TRUE(test::MakeSymlink("/dev/null", f + "device.pdf"));
    ASSERT_TRUE(test::MakeSymlink("fifo.pdf", f + "to-fifo.pdf"));
    ASSERT_TRUE(test::MakeSymlink("gone.pdf", f + "dangling.pdf"));
    ASSERT_TRUE(test::MakeSymlink("loop-b.pdf", f + "loop-a.pdf"));
    ASSERT_TRUE(test::MakeSymlink("loop-a.pdf", f + "loop-b.pdf"));
    ASSERT_TRUE(WriteNewFile(folder + u"locked.pdf", "%PDF-"));
    ASSERT_EQ(::chmod((f + "locked.pdf").c_str(), 0), 0);
    const bool root = ::geteuid() == 0;  // permissions do not bind root

    struct Case {
        const char* name;
        FileProblem problem;
        const char16_t* text;
    };
    // Links are judged by what they lead to: one to a regular file opens, one to a FIFO or a
    // device does not. A link whose target is gone gets another text than a name that does not
    // exist, and a loop has its own.
    const Case cases[] = {
        {"file.pdf", FileProblem::None, u""},
        {"link.pdf", FileProblem::None, u""},
        {"fifo.pdf", FileProblem::NotRegular, u"不是普通文件"},
        {"to-fifo.pdf", FileProblem::NotRegular, u"不是普通文件"},
        {"socket.pdf", FileProblem::NotRegular, u"不是普通文件"},
        {"device.pdf", FileProblem::NotRegular, u"不是普通文件"},
        {"", FileProblem::NotRegular, u"不是普通文件"},  // the folder itself
        {"missing.pdf", FileProblem::Missing, u"无法读取文件：文件不存在"},
        {"dangling.pdf", FileProblem::DanglingLink, u"无法读取文件：链接指向的文件不存在"},
        {"loop-a.pdf", FileProblem::LinkLoop, u"无法读取文件：符号链接循环"},
        {"locked.pdf", root ? FileProblem::None : FileProblem::NoReadPermission,
         root ? u"" : u"无法读取文件：没有读取权限"},
    };
    // Opening a FIFO for reading normally waits until a writer appears, which would hang the test.
    // The watchdog therefore has to exist before the loop; to-fifo.pdf leads to the same FIFO.
    test::FifoWatchdog watchdog({f + "fifo.pdf"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputFile file = InputFile::Open(folder + PathFromNative(c.name));
        EXPECT_EQ(file.Problem(), c.problem);
        EXPECT_EQ(file.IsOpen(), c.problem == FileProblem::None);
        EXPECT_EQ(FileProblemText(file.Problem()), c.text);
        std::string bytes;
        // Both ways in must agree: ReadWholeFile turns any problem into OpenFailed and passes on
        // the same reason as InputFile.
        ReadResult read = ReadWholeFile(folder + PathFromNative(c.name), bytes);
        EXPECT_EQ(read.status, c.problem == FileProblem::None ? ReadStatus::Ok : ReadStatus::OpenFailed);
        EXPECT_EQ(read.problem, c.problem);
    }
    EXPECT_FALSE(watchdog.Fired()) << "opening a FIFO blocked";
    // An open input reads as usual: the descriptor no longer refuses to block.
    InputFile file = InputFile::Open(folder + u"link.pdf");
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 5u);
    char buffer[8];
    // The buffer has room for 8 bytes and the file holds 5, so the read returns 5.
    EXPECT_EQ(::read(file.Fd(), buffer, sizeof buffer), 5);
}

TEST_F(FilesTest, InputsReadARangeAtAnyOffset) {
    const std::u16string source = folder + u"source.jpg";
    ASSERT_TRUE(WriteNewFile(source, "0123456789"));
    InputFile input = InputFile::Open(source);
    ASSERT_TRUE(input.IsOpen());
    std::string part;
    // Offset 3 and length 4 cover bytes 3 to 6.
    EXPECT_TRUE(input.ReadAt(3, 4, part));
    EXPECT_EQ(part, "3456");
    EXPECT_TRUE(input.ReadAt(0, 10, part));
    EXPECT_EQ(part, "0123456789");
    // Bytes 8 to 11 are asked of a 10-byte file. The read fails as a whole and clears the output,
    // rather than handing back the two bytes that exist.
    EXPECT_FALSE(input.ReadAt(8, 4, part)) << "past the end";
    EXPECT_EQ(part, "");
    char first = 0;
    EXPECT_EQ(::read(input.Fd(), &first, 1), 1);
    EXPECT_EQ(first, '0') << "the file's own offset stays where it was";
}

TEST(FileProblemTest, ReasonsFollowTheFailureText) {
    // The reason goes in full-width brackets after the text. WriteFailed and None have nothing to
    // add, so the text comes back unchanged.
    EXPECT_EQ(WithFileProblem(u"无法解码图片", FileProblem::NotRegular), u"无法解码图片（不是普通文件）");
    EXPECT_EQ(WithFileProblem(u"写出失败", FileProblem::DiskFull), u"写出失败（磁盘已满）");
    EXPECT_EQ(WithFileProblem(u"写出失败", FileProblem::WriteFailed), u"写出失败");
    EXPECT_EQ(WithFileProblem(u"写出失败", FileProblem::None), u"写出失败");
    EXPECT_EQ(FileProblemFromErrno(ENOSPC, true), FileProblem::DiskFull);
    EXPECT_EQ(FileProblemFromErrno(EDQUOT, true), FileProblem::DiskFull);
    // The flag says whether the file was being written. It decides which permission EACCES is
    // taken to lack.
    EXPECT_EQ(FileProblemFromErrno(EACCES, true), FileProblem::NoWritePermission);
    EXPECT_EQ(FileProblemFromErrno(EACCES, false), FileProblem::NoReadPermission);
}

}  // namespace
}  // namespace quillet
