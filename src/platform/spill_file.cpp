/*
 * Keeps a growing scratch output in a nameless file and hands it back whole or by range. Open must
 * succeed before the appends. Both appends add to size_ only after the full write succeeds, and
 * the first failure sets failed_, after which appends and reads alike return false. CopyTo and the
 * two reads work from explicit offsets rather than the descriptor's own, so they leave the append
 * position alone and can run between appends.
 */
#include "platform/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <vector>

#include "platform/file_io.h"
#include "platform/files.h"

namespace quillet {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
// How much one kernel copy moves before a cancel request is looked at again.
constexpr std::int64_t kCopySlice = std::int64_t{64} << 20;

// Writes at the descriptor's current offset. A write may take fewer bytes than asked, so the loop
// moves on by what was taken; a single call asks for at most 64 MiB.
bool WriteAllAt(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size > kChunk * 64 ? kChunk * 64 : size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads [offset, size) and hands each chunk to `sink`.
template <class Sink>
bool ReadChunks(int fd, std::int64_t offset, std::int64_t size, Sink sink) {
    std::vector<char> buffer(kChunk);
    while (offset < size) {
        // `size` is the end offset, not a length: ReadRange(10, 5) arrives here as 10 and 15.
        std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, kChunk));
        ssize_t n = ::pread(fd, buffer.data(), want, offset);
        if (n < 0 && errno == EINTR) continue;
        // End of file before `size` is a failure too; chunks already given to the sink stay there.
        if (n <= 0) return false;
        if (!sink(buffer.data(), static_cast<std::size_t>(n))) return false;
        offset += n;
    }
    return true;
}

}  // namespace

SpillFile::~SpillFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool SpillFile::Open(std::u16string_view folder) {
    // A second call keeps the file already open and ignores `folder`.
    if (fd_ >= 0) return true;
    std::string dir = folder.empty() ? std::string(".") : NativePath(folder);
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // No unnamed files on this file system: a named one, unlinked at once.
        std::string templ = dir;
        if (templ.back() != '/') templ.push_back('/');
        templ.append(".quillet-spill-XXXXXX");
        // mkostemp writes the chosen name into templ, which is why the unlink below finds the
        // right file; its data live on until the descriptor closes.
        fd_ = ::mkostemp(templ.data(), O_CLOEXEC);
        if (fd_ >= 0) ::unlink(templ.c_str());
    }
    return fd_ >= 0;
}

bool SpillFile::Append(std::string_view bytes) {
    if (fd_ < 0 || failed_) return false;
    if (!WriteAllAt(fd_, bytes.data(), bytes.size())) {
        // Part of the bytes may already be in the file, so its offset no longer matches size_; the
        // flag stops further use.
        failed_ = true;
        problem_ = FileProblemFromErrno(errno, true);
        return false;
    }
    size_ += static_cast<std::int64_t>(bytes.size());
    return true;
}

bool SpillFile::CopyTo(int fd, const CancelToken& cancel) const {
    // A file never opened and never appended to counts as empty, and copying it succeeds.
    if (failed_ || (fd_ < 0 && size_ > 0)) return false;
    loff_t in = 0;
    while (in < size_) {
        if (cancel.IsCancelled()) return false;
        const std::size_t slice = static_cast<std::size_t>(std::min<std::int64_t>(size_ - in, kCopySlice));
        // The kernel advances `in` itself, while the null offset makes the output go to, and move,
        // fd's own position.
        ssize_t n = ::copy_file_range(fd_, &in, fd, nullptr, slice, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) continue;
        if (n == 0) return false;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        // The kernel cannot copy between these files: copy through a buffer.
        return ReadChunks(fd_, in, size_, [&](const char* data, std::size_t size) {
            return !cancel.IsCancelled() && WriteAllAt(fd, data, size);
        });
    }
    return true;
}

bool SpillFile::AppendRange(int fd, std::int64_t offset, std::int64_t length) {
    if (fd_ < 0 || failed_) return false;
    if (!CopyRange(fd, offset, length, fd_, NeverCancelled())) {
        failed_ = true;
        problem_ = FileProblemFromErrno(errno, true);
        return false;
    }
    size_ += length;
    return true;
}

bool SpillFile::ReadRange(std::int64_t offset, std::int64_t length, std::string& out) const {
    if (failed_ || offset < 0 || length < 0 || offset + length > size_) return false;
    return ReadChunks(fd_, offset, offset + length, [&](const char* data, std::size_t n) {
        out.append(data, n);
        return true;
    });
}

bool SpillFile::ReadAll(std::string& out) const {
    if (failed_ || (fd_ < 0 && size_ > 0)) return false;
    return ReadChunks(fd_, 0, size_, [&](const char* data, std::size_t n) {
        out.append(data, n);
        return true;
    });
}

}  // namespace quillet
