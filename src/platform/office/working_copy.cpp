/*
 * Samples the start and end of an input file, and copies the file into a newly made private
 * folder, byte for byte or as converted text. MakeWorkingCopy makes the folder first, then picks
 * CopyAsText or CopyToNew, and takes the folder away again when the copy fails.
 */
#include "platform/office/working_copy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/office/text_decode.h"
#include "platform/utf.h"

namespace quillet {
namespace {

constexpr std::size_t kHeadBytes = 64 * 1024;
constexpr std::size_t kTailBytes = 64 * 1024;
constexpr std::uint64_t kMaxTextBytes = 512ull << 20;

struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
};

// Opens a regular file for reading (never blocking on a FIFO dressed up as a
// document); -1 for anything else.
int OpenRegular(const std::string& path, off_t* size = nullptr) {
    InputFile file = InputFile::Open(FromUtf8(path));
    if (file.IsOpen() && size) *size = static_cast<off_t>(file.Size());
    return file.Release();
}

// pread may return less than asked, so it is repeated until `count` bytes or the end of the file,
// and `out` is then cut to what was read. A short result is success, not an error.
bool ReadAt(int fd, off_t offset, std::size_t count, std::string& out) {
    out.resize(count);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, out.data() + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return true;
}

bool CopyToNew(const std::string& from, const std::string& to) {
    Fd in(OpenRegular(from));
    if (in.fd < 0) return false;
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) return false;
    for (;;) {
        ssize_t n = ::sendfile(out.fd, in.fd, nullptr, 1 << 30);
        if (n < 0 && errno == EINTR) continue;
        // Without the unlink, the rmdir in MakeWorkingCopy would fail on a folder that is not
        // empty.
        if (n < 0) {
            ::unlink(to.c_str());
            return false;
        }
        if (n == 0) return true;
    }
}

bool CopyAsText(const std::string& from, const std::string& to) {
    std::string bytes;
    ReadStatus status = ReadWholeFile(FromUtf8(from), bytes, kMaxTextBytes);
    // An empty file is accepted: its copy holds just the three-byte mark.
    if (status != ReadStatus::Ok && status != ReadStatus::EmptyFile) return false;
    return WriteNewFile(FromUtf8(to), TextToUtf8WithBom(bytes));
}

}  // namespace

bool ReadInputSample(const std::string& path, InputSample& sample) {
    off_t size = 0;
    Fd in(OpenRegular(path, &size));
    if (in.fd < 0 || !ReadAt(in.fd, 0, kHeadBytes, sample.head)) return false;
    if (static_cast<std::size_t>(size) <= kHeadBytes) {
        sample.tail = sample.head;
        return true;
    }
    // Between 64 and 128 KiB the two samples overlap: for 100 KiB the tail starts at 36 KiB.
    return ReadAt(in.fd, size - static_cast<off_t>(kTailBytes), kTailBytes, sample.tail);
}

std::string MakeWorkingCopy(const std::string& input, const std::string& folder, bool asText) {
    auto slash = input.find_last_of('/');
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return {};
    // An existing folder is refused, so the copy starts out in an empty one and the rmdir below
    // takes away only a folder made here.
    if (::mkdir(folder.c_str(), 0700) != 0) return {};
    std::string copy = folder + "/" + name;
    if (asText ? CopyAsText(input, copy) : CopyToNew(input, copy)) return copy;
    ::rmdir(folder.c_str());
    return {};
}

}  // namespace quillet
