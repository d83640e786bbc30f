/*
 * Takes a non-blocking exclusive flock and keeps its descriptor only while the lock is held.
 * Create and Open both release an earlier lock first, so one object holds at most one. Closing the
 * descriptor unlocks, and StillLinked asks that same descriptor whether the file still has a name.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace quillet {

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    fd_ = -1;
}

FileLock::State FileLock::Create(std::u16string_view path) {
    Release();
    int fd = ::open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return State::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return State::Busy;
    }
    fd_ = fd;
    return State::Held;
}

FileLock::State FileLock::Open(std::u16string_view path) {
    Release();
    // O_NONBLOCK keeps a FIFO at the path from stalling the open; the fstat below then turns away
    // whatever is not a regular file.
    int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? State::Missing : State::Failed;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return State::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? State::Busy : State::Failed;
    }
    fd_ = fd;
    return State::Held;
}

bool FileLock::StillLinked() const {
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_nlink > 0;
}

}  // namespace quillet
