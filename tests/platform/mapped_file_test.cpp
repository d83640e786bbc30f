#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "odd_files.h"
#include "platform/file_io.h"
#include "platform/files.h"

namespace quillet {
namespace {

// Gives each test a new folder and removes it afterwards, even when the test failed. File names
// are appended directly, so the folder path has to end in a separator.
class MappedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-mapped-");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }
    std::u16string folder;
};

// Small files are read and large ones mapped; either way the bytes are the
// file's, and the descriptor outlives the mapping.
TEST_F(MappedFileTest, BytesOfSmallAndLargeFiles) {
    for (std::size_t size : {std::size_t{5}, std::size_t{3} << 20}) {
        std::string bytes(size, '\0');
        // A period of 23 does not divide a 4096-byte page, so neighbouring pages differ and a
        // misplaced one would show.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
        // The last digit of the size names the file: f5 and f8.
        const std::u16string path = folder + u"f" + std::u16string(1, static_cast<char16_t>(u'0' + size % 10));
        ASSERT_TRUE(WriteNewFile(path, bytes));
        // Both start as failures, so the checks below show that Open sets them on success too.
        MappedFile::Status status = MappedFile::Status::ReadFailed;
        FileProblem problem = FileProblem::Unreadable;
        std::shared_ptr<const InputFile> descriptor;
        {
            std::unique_ptr<MappedFile> file = MappedFile::Open(path, status, problem);
            ASSERT_TRUE(file) << size;
            EXPECT_EQ(status, MappedFile::Status::Ok);
            EXPECT_EQ(problem, FileProblem::None);
            EXPECT_TRUE(file->Bytes() == bytes) << size;
            descriptor = file->Descriptor();
        }
        char first = 0;
        // The mapping is gone here, and only the shared descriptor is left. pread names its
        // offset, so the descriptor's current position does not matter.
        ASSERT_EQ(::pread(descriptor->Fd(), &first, 1, 0), 1);
        EXPECT_EQ(first, 'a');
    }
}

TEST_F(MappedFileTest, WhatCannotBeOpened) {
    const std::u16string empty = folder + u"empty";
    ASSERT_TRUE(WriteNewFile(empty, ""));
    const std::u16string fifo = folder + u"fifo";
    ASSERT_TRUE(test::MakeFifo(NativePath(fifo)));
    // Opening a FIFO for reading normally waits for a writer. Open has to turn it down without
    // waiting, so the watchdog must not have fired by the end.
    test::FifoWatchdog watchdog({NativePath(fifo)});
    const struct {
        std::u16string path;
        MappedFile::Status status;
        FileProblem problem;
    } cases[] = {
        {folder + u"missing", MappedFile::Status::OpenFailed, FileProblem::Missing},
        {folder, MappedFile::Status::OpenFailed, FileProblem::NotRegular},
        {fifo, MappedFile::Status::OpenFailed, FileProblem::NotRegular},
        {empty, MappedFile::Status::EmptyFile, FileProblem::None},
    };
    for (const auto& c : cases) {
        MappedFile::Status status = MappedFile::Status::Ok;
        FileProblem problem = FileProblem::None;
        EXPECT_EQ(MappedFile::Open(c.path, status, problem), nullptr);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(problem, c.problem);
    }
    EXPECT_FALSE(watchdog.Fired());
}

// A file that another program shortens while it is mapped: the bytes past
// its new end read as zeros instead of ending the process, and Check() says
// the file changed. Growing or rewriting a file is a change too.
TEST_F(MappedFileTest, AFileChangedWhileMappedIsToldNotFatal) {
    const std::size_t size = std::size_t{4} << 20;
    const std::string bytes(size, 'q');
    const struct {
        const char* name;
        std::uint64_t newSize;  // after the change; the old size when the file is rewritten
    } cases[] = {{"shortened", std::uint64_t{1} << 20}, {"emptied", 0}, {"grown", size + 10}, {"rewritten", size}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = folder + u"big";
        RemoveFile(path);
        ASSERT_TRUE(WriteNewFile(path, bytes));
        MappedFile::Status status = MappedFile::Status::ReadFailed;
        FileProblem problem = FileProblem::None;
        std::unique_ptr<MappedFile> file = MappedFile::Open(path, status, problem);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Check(), MappedFile::Status::Ok);
        UniqueFd writer(::open(NativePath(path).c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_GE(writer.Get(), 0);
        if (c.newSize == size) {
            // A rewrite of the same length shows in the file's times; the
            // one set here differs from the old whatever the clock's steps.
            ASSERT_EQ(::pwrite(writer.Get(), "new", 3, 100), 3);
            const struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
            ASSERT_EQ(::futimens(writer.Get(), times), 0);
        } else {
            ASSERT_EQ(::ftruncate(writer.Get(), static_cast<off_t>(c.newSize)), 0);
        }
        // Every page, past the new end too, reads without a fault.
        std::uint64_t sum = 0;
        for (std::size_t at = 0; at < size; at += 4096) sum += static_cast<unsigned char>(file->Bytes()[at]);
        const std::uint64_t kept = std::min<std::uint64_t>(c.newSize, size) / 4096;
        EXPECT_GE(sum, kept * 'q');
        EXPECT_EQ(file->Check(), MappedFile::Status::Changed);
    }
}

// The guard keeps only reads of its own views alive: a fault elsewhere, and
// a SIGBUS that another program sends, still end the process.
TEST_F(MappedFileTest, OtherBusErrorsStillEndTheProcess) {
    const std::u16string path = folder + u"big";
    ASSERT_TRUE(WriteNewFile(path, std::string(std::size_t{2} << 20, 'q')));
    const std::string native = NativePath(path);
    auto guardThenFault = [&](bool sent) {
        MappedFile::Status status;
        FileProblem problem;
        std::unique_ptr<MappedFile> guarded = MappedFile::Open(path, status, problem);  // the guard is in place
        if (sent) ::raise(SIGBUS);
        // A mapping of our own, unguarded, read past the file's new end.
        const int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC);
        void* view = ::mmap(nullptr, std::size_t{2} << 20, PROT_READ, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED || ::ftruncate(fd, 0) != 0) std::_Exit(3);
        volatile char byte = static_cast<const char*>(view)[std::size_t{1} << 20];
        (void)byte;
        std::_Exit(0);
    };
    // Killed by SIGBUS, or by the handler that was there before the guard
    // (a sanitizer's reports the fault and aborts); 0 and 3 are survival
    // and a failed set-up.
    auto ended = [](int status) {
        return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(guardThenFault(true), ended, "");
    EXPECT_EXIT(guardThenFault(false), ended, "");
}

// A range of one file onto the end of another, leaving the source's own
// offset alone; a range past the end of the source fails.
TEST_F(MappedFileTest, CopyRangeCopiesExactlyTheRange) {
    std::string bytes(200000, 'x');
    // The values repeat only every 256 bytes, and byte 1000 is 7000 % 256 = 88 while byte 0 is 0.
    // A copy from the wrong start would differ.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(WriteNewFile(folder + u"in", bytes));
    UniqueFd in(::open(NativePath(folder + u"in").c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd out(::open(NativePath(folder + u"out").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_GE(in.Get(), 0);
    ASSERT_GE(out.Get(), 0);
    ASSERT_TRUE(WriteAll(out.Get(), "head"));
    ASSERT_TRUE(CopyRange(in.Get(), 1000, 150000, out.Get(), NeverCancelled()));
    EXPECT_EQ(::lseek(in.Get(), 0, SEEK_CUR), 0);
    // 150000 + 60000 = 210000 is past the 200000 bytes of the source.
    EXPECT_FALSE(CopyRange(in.Get(), 150000, 60000, out.Get(), NeverCancelled()));
    std::string written;
    ASSERT_EQ(ReadWholeFile(folder + u"out", written), ReadStatus::Ok);
    // The failed copy may have appended some bytes before it ran out, so only the first 150004
    // bytes are fixed.
    ASSERT_GE(written.size(), 4u + 150000u);
    EXPECT_TRUE(written.substr(0, 4 + 150000) == "head" + bytes.substr(1000, 150000));
    CancelToken cancel;
    cancel.Cancel();
    // The range itself is valid, so the cancelled token is what makes this fail.
    EXPECT_FALSE(CopyRange(in.Get(), 0, 10, out.Get(), cancel));
}

}  // namespace
}  // namespace quillet
