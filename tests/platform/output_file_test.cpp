/*
 * Runs the output file code against a real private folder and judges it by what the folder holds
 * afterwards: entry counts, contents and permission bits. An output is opened, written and then
 * published under a name. The tests check each stage, including refusal, cancellation and a writer
 * that gets killed. The folder path ends in a separator, so file names are simply appended to it.
 * Tests that need a second file system, a FUSE mount or ordinary user rights skip themselves or
 * that part when the machine lacks them.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "run_command.h"

namespace quillet {
namespace {

// GoogleTest builds a new fixture for each test, so entry counts start from an empty folder and do
// not depend on which tests ran before.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-output-test-");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
        // empty path and puts its files elsewhere.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }
    std::size_t Entries() { return ListFolder(folder).size(); }
    // The result of ReadWholeFile is dropped, so a failed read shows up only as contents that
    // differ from the expected ones.
    std::string Read(const std::u16string& path) {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    }
    // Masking with 07777 drops the file type and keeps the permission, setuid, setgid and sticky
    // bits. A failed stat gives 0, which differs from the modes expected here under a usual umask.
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
    // The published file must look as if it had been created normally: with a umask of 022, 0666
    // becomes 0644.
    EXPECT_EQ(Mode(folder + u"out.pdf"), 0666u & ~CurrentUmask());
    {
        // The inner scope destroys the object without publishing it, so the count below is taken
        // after its destructor has run.
        OutputFile abandoned(folder);
        ASSERT_TRUE(abandoned.Open());
        ASSERT_TRUE(abandoned.Write("half"));
    }
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, ANameThatIsTakenIsNeverReplaced) {
    ASSERT_TRUE(WriteNewFile(folder + u"out.pdf", "mine"));
    // The link dangles on purpose. A check that follows links would find nothing there and take
    // the name for free, although the entry exists.
    ASSERT_EQ(::symlink("nowhere", NativePath(folder + u"link.pdf").c_str()), 0);
    OutputFile file(folder);
    ASSERT_TRUE(file.Open() && file.Write("new"));
    // One object is used for all three attempts: a refused name must leave the written contents
    // intact, so that the caller can try the next name.
    EXPECT_EQ(file.PublishNoReplace(folder + u"out.pdf").status, PlaceStatus::NameTaken);
    EXPECT_EQ(file.PublishNoReplace(folder + u"link.pdf").status, PlaceStatus::NameTaken);
    EXPECT_EQ(file.PublishNoReplace(folder + u"out(2).pdf").status, PlaceStatus::Done);
    EXPECT_EQ(Read(folder + u"out.pdf"), "mine");
    EXPECT_EQ(Read(folder + u"out(2).pdf"), "new");
    EXPECT_EQ(Entries(), 3u);
}

TEST_F(OutputFileTest, ReplacingKeepsTheModeOfTheReplacedFile) {
    // Zero marks the round without an existing target, so the rounds cover both keeping an old
    // mode and choosing a fresh one.
    for (unsigned existing : {0600u, 0640u, 0755u, 0u}) {  // 0: no file there
        SCOPED_TRACE(existing);
        std::u16string target = folder + u"merged.pdf";
        RemoveFile(target);
        if (existing != 0) {
            ASSERT_TRUE(WriteNewFile(target, "old"));
            // The mode is set explicitly because chmod, unlike file creation, is not filtered by
            // the umask.
            ASSERT_EQ(::chmod(NativePath(target).c_str(), existing), 0);
        }
        OutputFile file(folder);
        ASSERT_TRUE(file.Open() && file.Write("new"));
        ASSERT_TRUE(file.PublishReplacing(target));
        EXPECT_EQ(Read(target), "new");
        // A replaced 0755 file stays 0755; with no file there and a umask of 022 the result is
        // 0644.
        EXPECT_EQ(Mode(target), existing != 0 ? existing : 0666u & ~CurrentUmask());
        EXPECT_EQ(Entries(), 1u) << "a temporary name was left";
    }
}

TEST_F(OutputFileTest, FailuresSayWhy) {
    OutputFile missing(folder + u"no/such/folder/");
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.Problem(), FileProblem::WriteFailed);

    CancelToken cancel;
    // Cancelling before the write makes the outcome independent of timing.
    cancel.Cancel();
    OutputFile cancelled(folder);
    ASSERT_TRUE(cancelled.Open());
    std::string bytes = "piece";
    EXPECT_FALSE(cancelled.Write({FilePiece{bytes}}, cancel));
    // After a cancelled write the contents are incomplete, so publishing must fail even though the
    // name is free.
    EXPECT_EQ(cancelled.PublishNoReplace(folder + u"x.pdf").status, PlaceStatus::Failed);
    EXPECT_EQ(Entries(), 0u);

    if (::geteuid() != 0) {  // permissions do not bind root
        // Mode 0500 allows listing and searching but no new entries. The checks that follow are
        // EXPECTs, which do not leave the test, so the mode is put back afterwards.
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
    // Different st_dev values mean different file systems. They are compared only after both stat
    // calls have succeeded, since the structures are unset otherwise.
    if (::stat(NativePath(folder).c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system (/dev/shm) to move across";
    std::u16string other = MakePrivateFolder(u"/dev/shm/", u"quillet-output-test-");
    ASSERT_FALSE(other.empty());
    std::string big(8 << 20, 'x');
    ASSERT_TRUE(WriteNewFile(other + u"a.pdf", big));
    ASSERT_TRUE(WriteNewFile(folder + u"taken.pdf", "mine"));
    // A plain rename cannot cross file systems and must say so, while MoveFileNoReplace below has
    // to manage the same move by copying.
    EXPECT_EQ(RenameNoReplace(other + u"a.pdf", folder + u"a.pdf").status, PlaceStatus::OtherFileSystem);
    EXPECT_FALSE(MoveFileNoReplace(other + u"a.pdf", folder + u"taken.pdf"));
    EXPECT_EQ(Read(folder + u"taken.pdf"), "mine");
    // The source must survive a refused move, since it is still the only copy.
    EXPECT_TRUE(PathPresent(other + u"a.pdf"));

    CancelToken cancel;
    cancel.Cancel();
    EXPECT_FALSE(MoveFileNoReplace(other + u"a.pdf", folder + u"a.pdf", cancel));
    EXPECT_FALSE(PathPresent(folder + u"a.pdf"));

    ASSERT_TRUE(MoveFileNoReplace(other + u"a.pdf", folder + u"a.pdf"));
    EXPECT_EQ(Read(folder + u"a.pdf"), big);
    EXPECT_FALSE(PathPresent(other + u"a.pdf"));
    EXPECT_EQ(Entries(), 2u);
    // TearDown removes only `folder`, so the second folder is removed here.
    RemoveTree(other);
}

// Sets the time a file last changed `seconds` into the past.
bool Age(const std::u16string& path, int seconds) {
    const timespec past{std::time(nullptr) - seconds, 0};
    const timespec times[2] = {past, past};
    // AT_SYMLINK_NOFOLLOW ages the link itself; without it, ageing a link would change the time of
    // the file it points to.
    return ::utimensat(AT_FDCWD, NativePath(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::string> Sorted(const std::u16string& folder) {
    std::vector<std::string> names;
    for (const FolderEntry& e : ListFolder(folder)) names.push_back(ToUtf8(e.name));
    std::sort(names.begin(), names.end());
    return names;
}

// Only an abandoned hidden output of ours goes: the name OutputFile gives, a
// regular file of this user, unchanged for a minute, whose lock nobody holds.
TEST_F(OutputFileTest, StaleHiddenOutputsAreRemovedAndNothingElse) {
    struct Entry {
        const char* name;
        int age;     // seconds since it last changed
        bool locked;  // someone holds its lock
    };
    // The first two names match the pattern and are kept for their age or lock. The others miss
    // it: capitals, nine or eleven characters instead of ten, another ending, no leading dot, or a
    // different name altogether.
    const Entry kept[] = {
        {".quillet-0123456789.tmp", 5, false},   // young: its writer may only just have made it
        {".quillet-abcdefghij.tmp", 300, true},  // its writer still holds the lock
        {".quillet-ABCDEFGHIJ.tmp", 300, false},
        {".quillet-abcdefghi.tmp", 300, false},
        {".quillet-abcdefghijk.tmp", 300, false},
        {".quillet-abcdefghij.pdf", 300, false},
        {"quillet-abcdefghij.tmp", 300, false},
        {".quillet-spill-abcdef", 300, false},
        {"report.pdf", 300, false},
    };
    // An age of 61 seconds lies just past the one-minute limit.
    const Entry stale[] = {{".quillet-k3x9q0m2zz.tmp", 300, false}, {".quillet-0000000000.tmp", 61, false}};
    // The locks live until the test ends, so they are still held when the clean-up runs.
    std::vector<std::unique_ptr<FileLock>> locks;
    for (const auto& list : {std::vector<Entry>(std::begin(kept), std::end(kept)),
                             std::vector<Entry>(std::begin(stale), std::end(stale))}) {
        for (const Entry& e : list) {
            const std::u16string path = folder + FromUtf8(e.name);
            ASSERT_TRUE(WriteNewFile(path, "part of an output"));
            if (e.locked) {
                locks.push_back(std::make_unique<FileLock>());
                ASSERT_EQ(locks.back()->Open(path), FileLock::State::Held);
            }
            // Writing sets the file time to now, so ageing has to come last.
            ASSERT_TRUE(Age(path, e.age));
        }
    }
    // Not regular files, or a link to someone's file, under a matching name.
    ASSERT_TRUE(WriteNewFile(folder + u"target", "someone's file"));
    // The link's target is old as well, so a recent time cannot be what saves it.
    ASSERT_TRUE(Age(folder + u"target", 300));
    ASSERT_EQ(::symlink("target", NativePath(folder + u".quillet-linktofile.tmp").c_str()), 0);
    ASSERT_TRUE(Age(folder + u".quillet-linktofile.tmp", 300));
    ASSERT_EQ(::mkdir(NativePath(folder + u".quillet-afolder000.tmp").c_str(), 0700), 0);
    ASSERT_TRUE(Age(folder + u".quillet-afolder000.tmp", 300));
    // Another user's file (only root can make one).
    if (::geteuid() == 0) {
        ASSERT_TRUE(WriteNewFile(folder + u".quillet-notours0000.tmp", "theirs"));
        ASSERT_EQ(::chown(NativePath(folder + u".quillet-notours0000.tmp").c_str(), 4321, 4321), 0);
        ASSERT_TRUE(Age(folder + u".quillet-notours0000.tmp", 300));
    }

    const std::vector<std::string> before = Sorted(folder);
    RemoveStaleOutputFiles(folder);
    std::vector<std::string> expected;
    // Filtering the sorted list keeps its order, so it can be compared directly with a new sorted
    // listing.
    for (const std::string& name : before)
        if (std::none_of(std::begin(stale), std::end(stale), [&](const Entry& e) { return name == e.name; }))
            expected.push_back(name);
    EXPECT_EQ(Sorted(folder), expected);
    EXPECT_EQ(Read(folder + u"target"), "someone's file");
}

// A folder whose file system has no unnamed files, through bindfs (FUSE).
class FuseFolder {
public:
    // A missing program, device or folder returns early and leaves mounted_ false, which the test
    // turns into a skip.
    explicit FuseFolder(const std::u16string& parent) {
        if (!test::HaveProgram("bindfs") || ::access("/dev/fuse", R_OK | W_OK) != 0) return;
        source_ = NativePath(parent) + "source";
        mount_ = NativePath(parent) + "mount";
        if (::mkdir(source_.c_str(), 0700) != 0 || ::mkdir(mount_.c_str(), 0700) != 0) return;
        mounted_ = test::RunCommand({"bindfs", source_, mount_}).exitCode == 0;
    }
    // Runs at the end of the test body, before TearDown, so RemoveTree does not walk into a live
    // mount.
    ~FuseFolder() {
        if (mounted_) {
            const char* tool = test::HaveProgram("fusermount3") ? "fusermount3" : "fusermount";
            test::RunCommand({tool, "-u", mount_});
        }
    }
    bool Mounted() const { return mounted_; }
    std::u16string Path() const { return PathFromNative(mount_ + "/"); }

private:
    std::string source_, mount_;
    bool mounted_ = false;
};

// The audit's case: writers killed while they write into a FUSE folder left
// their hidden files for good. Now each file holds its lock while its writer
// lives, and once the writer is gone a later clean-up removes it.
TEST_F(OutputFileTest, AHiddenOutputOnAFuseFolderIsLockedWhileWrittenAndClearedOnceItsWriterDied) {
    // Declared first and so destroyed last: the output opened further down is closed before the
    // unmount, which an open file would block.
    FuseFolder fuse(folder);
    if (!fuse.Mounted()) GTEST_SKIP() << "no FUSE here (bindfs and /dev/fuse are needed)";
    const std::u16string mount = fuse.Path();
    // If an unnamed file can be made here, outputs need no hidden name and there is nothing to
    // test.
    UniqueFd probe(::open(NativePath(mount).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (probe.Get() >= 0) GTEST_SKIP() << "this FUSE folder takes unnamed files";

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(ready[0]);
        // The file is opened after the fork, so only the child holds its lock and the lock ends
        // with the child.
        OutputFile file(mount);
        bool ok = file.Open() && file.Write("the first part of a merged file");
        char c = ok ? 'y' : 'n';
        // _exit keeps the child from running the fixture's clean-up or the remaining tests.
        if (::write(ready[1], &c, 1) != 1) _exit(1);
        for (;;) ::pause();  // killed while it writes
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    // Waits at most a minute. If the child dies early, its end of the pipe closes, poll returns
    // and the read below gets no byte, so the test fails instead of hanging.
    ASSERT_EQ(::poll(&wait, 1, 60000), 1) << "the writer never got its file open";
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 'y');

    const std::vector<std::string> hidden = Sorted(mount);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(hidden[0].starts_with(".quillet-") && hidden[0].ends_with(".tmp")) << hidden[0];
    // With the file aged, only the writer's lock can still protect it.
    ASSERT_TRUE(Age(mount + FromUtf8(hidden[0]), 300));
    RemoveStaleOutputFiles(mount);
    EXPECT_EQ(Sorted(mount), hidden) << "a file whose writer lives was removed";

    ::kill(writer, SIGKILL);
    int status = 0;
    // SIGKILL runs no destructors, so the name remains. Once waitpid returns, the writer has ended
    // and its descriptors are closed.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_EQ(Sorted(mount), hidden) << "a killed writer's hidden file stays until a clean-up";
    RemoveStaleOutputFiles(mount);
    EXPECT_TRUE(Sorted(mount).empty());

    // A new output there is hidden too, and published as usual. (FUSE may
    // show the old name as one of its own ".fuse_hidden" files until the
    // file is closed.)
    OutputFile file(mount);
    ASSERT_TRUE(file.Open() && file.Write("complete"));
    ASSERT_EQ(file.PublishNoReplace(mount + u"out.pdf").status, PlaceStatus::Done);
    EXPECT_EQ(Read(mount + u"out.pdf"), "complete");
    for (const std::string& name : Sorted(mount)) EXPECT_FALSE(name.starts_with(".quillet-")) << name;
}

}  // namespace
}  // namespace quillet
