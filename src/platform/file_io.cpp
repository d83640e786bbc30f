/*
 * Moves bytes between POSIX file descriptors and supplies the path and umask helpers that go with
 * creating files. Both copies let the kernel transfer slices first and fall back to a buffer,
 * where WriteAll completes short writes. On failure they return false with the reason in errno,
 * ECANCELED for a cancelled token, and what was already written stays in the output.
 */
#include "platform/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace quillet {
namespace {

// How much one kernel copy or one write moves before a cancel request is
// looked at again.
constexpr std::size_t kSlice = std::size_t{64} << 20;

}  // namespace

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, std::min(left, std::size_t{1} << 30));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A write that returns 0 sets no errno, so one is supplied for the caller; trying
            // again could loop forever.
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies from the current position of `in` to its end. Null offsets make the kernel advance both
// descriptors' own positions, so the buffered loop carries on exactly where the kernel copy
// stopped.
bool CopyAll(int in, int out, const CancelToken& cancel) {
    for (;;) {
        if (cancel.IsCancelled()) {
            errno = ECANCELED;
            return false;
        }
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kSlice, 0);
        if (n > 0) continue;
        if (n == 0) return true;
        if (errno == EINTR) continue;
        // These errors mean that the kernel does not offer this copy for the pair of files; other
        // errors are real failures.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        break;  // the kernel cannot copy between these two: go through a buffer
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    std::size_t sinceCheck = 0;
    for (;;) {
        // With full 1 MiB reads the token is looked at after every 64 of them.
        if (sinceCheck >= kSlice) {
            sinceCheck = 0;
            if (cancel.IsCancelled()) {
                errno = ECANCELED;
                return false;
            }
        }
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
        sinceCheck += static_cast<std::size_t>(n);
    }
}

// Reads at explicit offsets, so the position of `in` stays where it was, while `out` is written at
// its own position. A range of 150 MiB goes in slices of 64, 64 and 22 MiB, with the token checked
// before each. A length of 0 succeeds without copying.
bool CopyRange(int in, std::int64_t offset, std::int64_t length, int out, const CancelToken& cancel) {
    loff_t at = offset;
    const loff_t end = offset + length;
    while (at < end) {
        if (cancel.IsCancelled()) {
            errno = ECANCELED;
            return false;
        }
        const std::size_t slice = static_cast<std::size_t>(std::min<loff_t>(end - at, kSlice));
        // The call advances `at` itself, so the buffered loop below starts at the first byte not
        // yet copied.
        ssize_t n = ::copy_file_range(in, &at, out, nullptr, slice, 0);
        if (n > 0) continue;
        if (n == 0) {
            errno = EIO;  // the file is shorter than it was
            return false;
        }
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        break;  // the kernel cannot copy between these two: go through a buffer
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    while (at < end) {
        if (cancel.IsCancelled()) {
            errno = ECANCELED;
            return false;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<loff_t>(end - at, static_cast<loff_t>(buffer.size())));
        ssize_t n = ::pread(in, buffer.data(), want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        if (!WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
        at += n;
    }
    return true;
}

// "a.pdf" gives ".", "/a.pdf" gives "/" and "/x/a.pdf" gives "/x".
std::string NativeFolderOf(const std::string& native) {
    auto slash = native.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return native.substr(0, slash);
}

// Only composes a name; nothing is created or checked for existence. Each thread has its own
// generator, so no lock is needed.
std::string HiddenTempName(const std::string& folder, std::string_view suffix) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = folder;
    if (name.empty() || name.back() != '/') name.push_back('/');
    name += ".quillet-";
    for (int i = 0; i < 10; ++i) name.push_back(alphabet[rng() % 36]);
    name += suffix;
    return name;
}

mode_t CurrentUmask() {
    // Setting the umask to read it would change it for every thread for a
    // moment; the kernel tells it without that (Linux 4.7 and later).
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        // The value is octal: a line with 0022 yields 18, the same mask as 022.
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    // umask returns the previous mask, which the second call puts back.
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

}  // namespace quillet
