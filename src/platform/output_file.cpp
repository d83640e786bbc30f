#include "platform/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/file_io.h"
#include "platform/spill_file.h"

namespace quillet {
namespace {

constexpr std::time_t kStaleAfterSeconds = 60;

// ".quillet-" + ten of [a-z0-9] + ".tmp", as HiddenTempName makes them.
bool IsHiddenOutputName(std::string_view name) {
    constexpr std::string_view prefix = ".quillet-", suffix = ".tmp";
    if (name.size() != prefix.size() + 10 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    for (char c : name.substr(prefix.size(), 10))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Takes the lock of an open output file without waiting. Where the file
// system has no locks at all the file goes unlocked, and no clean-up can
// take its lock either.
enum class Lock { Held, Busy, Unsupported };
Lock LockOutput(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::Held;
    return errno == EWOULDBLOCK ? Lock::Busy : Lock::Unsupported;
}

}  // namespace

void RemoveStaleOutputFiles(std::u16string_view folder) {
    const std::string dir = folder.empty() ? std::string(".") : NativePath(folder);
    UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() < 0) return;
    const std::time_t now = std::time(nullptr);
    for (const FolderEntry& entry : ListFolder(folder.empty() ? std::u16string_view(u".") : folder)) {
        const std::string name = NativePath(entry.name);
        if (entry.type != EntryType::File || !IsHiddenOutputName(name)) continue;
        UniqueFd fd(::openat(dirFd.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            now - st.st_mtime < kStaleAfterSeconds || LockOutput(fd.Get()) != Lock::Held)
            continue;
        // Still the file whose lock we hold (the name is looked up again). It
        // is closed before it goes: FUSE keeps a file removed while open under
        // a hidden name of its own until it is closed.
        struct stat named;
        if (::fstatat(dirFd.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev ||
            named.st_ino != st.st_ino)
            continue;
        fd.Reset();
        ::unlinkat(dirFd.Get(), name.c_str(), 0);
    }
}

// Each way is tried only when the one before is not supported here. `error` carries the errno of
// the last attempt to the mapping at the end, so EEXIST comes out as NameTaken whether the rename
// or the link met it.
PlaceResult RenameNoReplace(std::u16string_view from, std::u16string_view to) {
    std::string src = NativePath(from), dst = NativePath(to);
    if (src.empty() || dst.empty()) return {PlaceStatus::Failed, FileProblem::WriteFailed};
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return {PlaceStatus::Done};
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // No no-replace rename on this file system: a hard link fails on an
        // existing name just the same.
        if (::link(src.c_str(), dst.c_str()) == 0) {
            ::unlink(src.c_str());
            return {PlaceStatus::Done};
        }
        error = errno;
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
            // Neither (some FUSE and network file systems): the name is
            // looked at first, which leaves a moment in which another program
            // could take it, and renamed to when free.
            struct stat st;
            if (::lstat(dst.c_str(), &st) == 0) return {PlaceStatus::NameTaken};
            if (::rename(src.c_str(), dst.c_str()) == 0) return {PlaceStatus::Done};
            error = errno;
        }
    }
    if (error == EEXIST) return {PlaceStatus::NameTaken};
    if (error == EXDEV) return {PlaceStatus::OtherFileSystem};
    return {PlaceStatus::Failed, FileProblemFromErrno(error, true)};
}

OutputFile::OutputFile(std::u16string folder) : folder_(std::move(folder)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!published_ && !hiddenPath_.empty()) ::unlink(hiddenPath_.c_str());
}

bool OutputFile::Fail(int error) {
    failed_ = true;
    problem_ = FileProblemFromErrno(error, true);
    return false;
}

bool OutputFile::Open() {
    if (fd_ >= 0) return true;
    std::string folder = folder_.empty() ? std::string(".") : NativePath(folder_);
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        // The lock covers the hidden name PublishReplacing may link it to.
        LockOutput(fd_);
        return true;
    }
    int error = errno;
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return Fail(error);
    return OpenHidden(folder);
}

// No unnamed files here: a hidden name, never one that exists already, locked
// at once. A clean-up of another job may take the lock of a file this young
// first and remove it; then the name is gone, and another is tried.
bool OutputFile::OpenHidden(const std::string& folder) {
    int error = EEXIST;
    for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
        hiddenPath_ = HiddenTempName(folder, ".tmp");
        fd_ = ::open(hiddenPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error = errno;
            if (error != EEXIST) break;
            continue;
        }
        struct stat st;
        if (LockOutput(fd_) != Lock::Busy && ::fstat(fd_, &st) == 0 && st.st_nlink > 0) return true;
        ::close(fd_);
        fd_ = -1;
    }
    hiddenPath_.clear();
    return Fail(error);
}

bool OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return false;
    return WriteAll(fd_, bytes) || Fail(errno);
}

bool OutputFile::Write(const std::vector<FilePiece>& pieces, const CancelToken& cancel) {
    for (const FilePiece& piece : pieces) {
        if (fd_ < 0 || failed_) return false;
        if (cancel.IsCancelled()) return Fail(ECANCELED);
        bool ok = piece.spill      ? piece.spill->CopyTo(fd_, cancel)
                  : piece.fd >= 0 ? CopyRange(piece.fd, piece.offset, piece.length, fd_, cancel)
                                  : WriteAll(fd_, piece.bytes);
        // A copy stopped by the token need not leave a fitting errno, so the token is asked first.
        if (!ok) return Fail(cancel.IsCancelled() ? ECANCELED : errno);
    }
    return fd_ >= 0 && !failed_;
}

bool OutputFile::CopyFrom(int fd, const CancelToken& cancel) {
    if (fd_ < 0 || failed_) return false;
    return CopyAll(fd, fd_, cancel) || Fail(errno);
}

bool OutputFile::LinkUnnamed(const std::string& target) {
    // Linking an unnamed file through /proc needs no privilege; AT_EMPTY_PATH
    // serves where /proc is not mounted.
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // With /proc present, ENOENT concerns the target, such as a missing folder, and the second way
    // would not help.
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return false;
    return ::linkat(fd_, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0;
}

// NameTaken leaves failed_ and published_ unset, so the caller can try again with another name and
// the same content.
PlaceResult OutputFile::PublishNoReplace(std::u16string_view path) {
    if (fd_ < 0 || failed_ || published_) return {PlaceStatus::Failed, problem_};
    std::string target = NativePath(path);
    if (target.empty()) return {PlaceStatus::Failed, FileProblem::WriteFailed};
    PlaceResult result;
    if (hiddenPath_.empty()) {
        if (LinkUnnamed(target))
            result = {PlaceStatus::Done};
        else if (errno == EEXIST)
            result = {PlaceStatus::NameTaken};
        else
            result = {PlaceStatus::Failed, FileProblemFromErrno(errno, true)};
    } else {
        result = RenameNoReplace(PathFromNative(hiddenPath_), path);
        if (result.status == PlaceStatus::OtherFileSystem) result = {PlaceStatus::Failed, FileProblem::WriteFailed};
    }
    if (result.status == PlaceStatus::Done) published_ = true;
    if (result.status == PlaceStatus::Failed) problem_ = result.problem;
    return result;
}

bool OutputFile::PublishReplacing(std::u16string_view path) {
    if (fd_ < 0 || failed_ || published_) return false;
    std::string target = NativePath(path);
    if (target.empty() || target.back() == '/') return Fail(EISDIR);
    struct stat existing;
    if (::lstat(target.c_str(), &existing) == 0) {
        // A replaced file keeps its permissions; only something to lose is
        // worth waiting for the disk.
        if (S_ISREG(existing.st_mode) && ::fchmod(fd_, existing.st_mode & 07777) != 0) return Fail(errno);
        // Synced before the rename, so that a crash afterwards does not leave the name on a file
        // whose data never reached the disk. EINVAL means the file cannot be synced and is let
        // through.
        if (::fsync(fd_) != 0 && errno != EINVAL) return Fail(errno);
    }
    std::string named = hiddenPath_;
    if (named.empty()) {
        // An unnamed file cannot replace by linking: it gets a hidden name
        // first, which the rename then takes away.
        std::string folder = NativeFolderOf(target);
        for (int attempt = 0; attempt < 20 && named.empty(); ++attempt) {
            std::string candidate = HiddenTempName(folder, ".tmp");
            if (LinkUnnamed(candidate)) named = candidate;
            else if (errno != EEXIST) return Fail(errno);
        }
        if (named.empty()) return Fail(EEXIST);
    }
    if (::rename(named.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(named.c_str());
        // The name is free again after the unlink; forgetting it keeps the destructor from
        // unlinking whatever takes it next.
        if (named == hiddenPath_) hiddenPath_.clear();
        return Fail(error);
    }
    // hiddenPath_ may still hold the old name here; this flag stops the destructor from unlinking
    // it.
    published_ = true;
    return true;
}

}  // namespace quillet
