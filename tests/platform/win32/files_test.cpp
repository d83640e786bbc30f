// The file functions on Win32: sharing with other programs, names that never
// replace, long paths, and the job folder's name.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/spill_file.h"
#include "platform/utf.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

// Each test gets a fixture of its own: SetUp makes a fresh private folder, and TearDown removes it
// with whatever the test left inside. The folder's path ends with a backslash, so tests append a
// file name to it directly.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-files-test-");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }

    // Another program's handle on `path`, with its own access and sharing.
    HANDLE OpenElsewhere(const std::u16string& path, DWORD access, DWORD share) {
        // OPEN_EXISTING means this can't create the file by accident, so a test has to write it
        // first. The caller owns the handle and must close it, or the share mode stays in force
        // for the calls that follow.
        return ::CreateFileW(win32::FileApiPath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    std::u16string folder;
};

TEST_F(FilesTest, FolderIsNamedByProcessAndTickCount) {
    const std::u16string prefix = TempFolderPath() + u"quillet-files-test-";
    const std::u16string id = FromUtf8(std::to_string(::GetCurrentProcessId())) + u"_";
    // This has to be an ASSERT: the match proves that the name is at least as long as prefix and
    // id together, and substr below would throw on a shorter one.
    ASSERT_EQ(folder.compare(0, prefix.size() + id.size(), prefix + id), 0) << ToUtf8(folder);
    EXPECT_EQ(folder.back(), u'\\');
    // The last 1 drops the trailing separator. For a name ending in "1234_98765\" with process id
    // 1234, this leaves "98765".
    const std::u16string tick = folder.substr(prefix.size() + id.size(), folder.size() - prefix.size() - id.size() - 1);
    EXPECT_EQ(tick.find_first_not_of(u"0123456789"), std::u16string::npos) << ToUtf8(tick);

    // A second folder within the same tick still gets a name of its own.
    std::u16string second = MakePrivateFolder(TempFolderPath(), u"quillet-files-test-");
    // The folder from SetUp still exists here, so the same process id and tick count alone would
    // give a name that is taken.
    EXPECT_NE(second, folder);
    EXPECT_EQ(GetEntryType(second), EntryType::Directory);
    RemoveTree(second);
}

TEST_F(FilesTest, TempFolderEndsWithSeparatorAndExists) {
    std::u16string temp = TempFolderPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), u'\\');
    EXPECT_EQ(GetEntryType(temp), EntryType::Directory);
}

TEST_F(FilesTest, NewFileNeverReplacesAndMovesNeverReplace) {
    std::u16string a = folder + u"a.pdf", b = folder + u"b.pdf";
    ASSERT_TRUE(WriteNewFile(a, "first"));
    EXPECT_FALSE(WriteNewFile(a, "second"));
    ASSERT_TRUE(WriteNewFile(b, "other"));
    EXPECT_FALSE(MoveFileNoReplace(a, b));
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(b, bytes), ReadStatus::Ok);
    // The refused move must leave the target's own bytes in place, not just return false.
    EXPECT_EQ(bytes, "other");
    EXPECT_TRUE(MoveFileNoReplace(a, folder + u"c.pdf"));
    EXPECT_EQ(GetEntryType(a), EntryType::None);
    // Letter case does not make a name free: the file system folds it.
    EXPECT_FALSE(MoveFileNoReplace(folder + u"c.pdf", folder + u"B.PDF"));
}

TEST_F(FilesTest, ReplacingWriteLeavesNoTemporaryFile) {
    std::u16string target = folder + u"合并.pdf";
    ASSERT_TRUE(WriteFileReplacing(target, "one"));
    // The first call finds no target and the second finds one, so both ways of putting the file in
    // place are run.
    ASSERT_TRUE(WriteFileReplacing(target, "two"));
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(target, bytes), ReadStatus::Ok);
    EXPECT_EQ(bytes, "two");
    // One entry means that only the target is in the folder; a leftover temporary file beside it
    // would make this 2.
    ASSERT_EQ(ListFolder(folder).size(), 1u);
    EXPECT_EQ(ListFolder(folder)[0].name, u"合并.pdf");
    // The parent folder doesn't exist, and the write must fail instead of creating it.
    EXPECT_FALSE(WriteFileReplacing(folder + u"missing\\x.pdf", "x"));
}

TEST_F(FilesTest, ReadStatusesAndReasons) {
    std::string bytes;
    ReadResult missing = ReadWholeFile(folder + u"none", bytes);
    EXPECT_EQ(missing.status, ReadStatus::OpenFailed);
    EXPECT_EQ(missing.problem, FileProblem::Missing);
    ASSERT_TRUE(WriteNewFile(folder + u"empty", ""));
    // An empty file has a status of its own, so callers can't take it for a successful read of
    // zero bytes.
    EXPECT_EQ(ReadWholeFile(folder + u"empty", bytes), ReadStatus::EmptyFile);
    ReadResult folderRead = ReadWholeFile(folder, bytes);
    EXPECT_EQ(folderRead.status, ReadStatus::OpenFailed);
    EXPECT_EQ(folderRead.problem, FileProblem::NotRegular);
    // Only the status is checked for a pipe that doesn't exist; the reason is left open.
    EXPECT_EQ(ReadWholeFile(u"\\\\.\\pipe\\quillet-no-such-pipe", bytes), ReadStatus::OpenFailed);
}

TEST_F(FilesTest, InputsOpenWhileAnotherProgramWritesThem) {
    std::u16string path = folder + u"open.docx";
    ASSERT_TRUE(WriteNewFile(path, "document"));
    // An editor that keeps its document open for writing, letting others read.
    HANDLE editor = OpenElsewhere(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(editor, INVALID_HANDLE_VALUE);
    std::string bytes;
    // Windows checks sharing both ways. The reader must tolerate the editor's write access in its
    // own share mode, and may ask for no more than reading, because the editor shares nothing
    // else.
    EXPECT_EQ(ReadWholeFile(path, bytes), ReadStatus::Ok);
    EXPECT_EQ(bytes, "document");
    ::CloseHandle(editor);

    // A program that lets nobody else in: the read fails and says why.
    HANDLE exclusive = OpenElsewhere(path, GENERIC_READ, 0);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    ReadResult locked = ReadWholeFile(path, bytes);
    EXPECT_EQ(locked.status, ReadStatus::OpenFailed);
    // The file's access rules allow reading here; it is the other handle's share mode of 0 that
    // refuses the open, and this is the problem reported for it.
    EXPECT_EQ(locked.problem, FileProblem::NoReadPermission);
    ::CloseHandle(exclusive);
}

TEST_F(FilesTest, OpenInputDoesNotLockTheFile) {
    std::u16string path = folder + u"in.pdf";
    ASSERT_TRUE(WriteNewFile(path, "bytes"));
    // The input stays open to the end of the test body. It is destroyed before TearDown runs, so
    // it doesn't get in the way of removing the folder.
    InputFile input = InputFile::Open(path);
    ASSERT_TRUE(input.IsOpen());
    EXPECT_EQ(input.Size(), 5u);
    // Others may still write, rename and delete it while it is being read.
    HANDLE writer = OpenElsewhere(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    ::CloseHandle(writer);
    // Renaming a file needs delete access to it, so this succeeds only if the input, still open,
    // was opened with delete sharing.
    EXPECT_TRUE(MoveFileNoReplace(path, folder + u"renamed.pdf"));
}

TEST_F(FilesTest, LongPathsWork) {
    // Well beyond the classic 260 characters, with forward slashes mixed in.
    std::u16string deep = folder;
    for (int i = 0; i < 4; ++i) {
        // Each level adds 70 letters, a dash, the process id, an underscore, the tick count and a
        // separator. That is at least 75 characters, so four levels add 300 or more even before
        // the temporary folder is counted.
        deep = MakePrivateFolder(deep, std::u16string(70, static_cast<char16_t>(u'a' + i)) + u"-");
        ASSERT_FALSE(deep.empty()) << i;
    }
    ASSERT_GT(deep.size(), 300u);
    // Windows resolves "." and ".." by the text alone, with or without the
    // long-path form.
    std::u16string file = deep + u"长路径/../长路径.pdf";
    // No folder called 长路径 exists, so this works only if ".." cancels it in the text before the
    // file system looks. The file lands directly in the deepest folder as 长路径.pdf, which a check
    // below confirms by its plain name.
    ASSERT_TRUE(WriteNewFile(file, "long"));
    EXPECT_EQ(GetEntryType(file), EntryType::File);
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(file, bytes), ReadStatus::Ok);
    EXPECT_EQ(bytes, "long");
    ASSERT_TRUE(WriteFileReplacing(file, "longer"));
    EXPECT_EQ(GetEntryType(deep + u"长路径.pdf"), EntryType::File);
    ASSERT_TRUE(MoveFileNoReplace(file, deep + u"moved.pdf"));
    ASSERT_EQ(ListFolder(deep).size(), 1u);
    EXPECT_EQ(ListFolder(deep)[0].name, u"moved.pdf");
    // The removal starts at the top and has to reach the file through all four long levels.
    // TearDown then runs on a folder that is already gone and ignores the result.
    EXPECT_TRUE(RemoveTree(folder));
    EXPECT_EQ(GetEntryType(folder), EntryType::None);
}

TEST_F(FilesTest, RemoveTreeTakesReadOnlyFilesAndNestedFolders) {
    std::u16string sub = MakePrivateFolder(folder, u"sub-");
    ASSERT_TRUE(WriteNewFile(sub + u"locked.pdf", "x"));
    // DeleteFileW refuses a file with this attribute, so RemoveTree has to deal with the attribute
    // before the folders above the file can go.
    ASSERT_TRUE(::SetFileAttributesW(win32::FileApiPath(sub + u"locked.pdf").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(WriteNewFile(folder + u"a.pdf", "y"));
    EXPECT_TRUE(RemoveTree(folder));
    EXPECT_FALSE(PathPresent(folder));
}

TEST_F(FilesTest, ListFolderTellsFilesFromFolders) {
    ASSERT_TRUE(WriteNewFile(folder + u"a.jpg", "x"));
    // The folder's name contains an image extension, so a listing that judged entries by name
    // would count it wrongly.
    ASSERT_FALSE(MakePrivateFolder(folder, u"sub.jpg").empty());
    int files = 0, folders = 0;
    for (const FolderEntry& entry : ListFolder(folder)) {
        files += entry.type == EntryType::File;
        folders += entry.type == EntryType::Directory;
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(folders, 1);
}

TEST_F(FilesTest, SpillFileVanishesWhenClosed) {
    {
        // The inner scope closes the spill file before the folder is listed at the end.
        SpillFile spill;
        ASSERT_TRUE(spill.Open(folder));
        ASSERT_TRUE(spill.Append("abc"));
        std::string all;
        ASSERT_TRUE(spill.ReadAll(all));
        ASSERT_TRUE(spill.Append("def"));  // reading moved nothing
        // Cleared so that the next check doesn't depend on whether ReadAll appends to the string
        // or replaces it.
        all.clear();
        ASSERT_TRUE(spill.ReadAll(all));
        EXPECT_EQ(all, "abcdef");
        EXPECT_EQ(spill.Size(), 6);
        std::u16string out = folder + u"out.pdf";
        // The middle piece has no bytes of its own and takes its content from the spill file, so
        // the result is "<", the six spilled bytes and ">".
        ASSERT_TRUE(WriteFileReplacing(out, {FilePiece{"<"}, FilePiece{{}, &spill}, FilePiece{">"}}));
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(out, bytes), ReadStatus::Ok);
        EXPECT_EQ(bytes, "<abcdef>");
        // With the output gone, anything the last check still finds in the folder must come from
        // the spill file.
        RemoveFile(out);
    }
    EXPECT_TRUE(ListFolder(folder).empty());
}

}  // namespace
}  // namespace quillet
