/*
 * Implements queries, reading, writing, moving and removing of files with POSIX calls. Paths
 * arrive as UTF-16 and pass through NativePath before they reach the system; names read from the
 * system come back through PathFromNative. Reading starts with InputFile::Open, which checks the
 * open descriptor and records size and stamp, so a caller can compare a later ReadFileStamp.
 * Replacing a file, or moving one across file systems, goes through an OutputFile in the target's
 * folder that receives the target path only when it is published. Failures are reported through
 * return values.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>

#include "platform/file_io.h"
#include "platform/output_file.h"
#include "platform/positional_read.h"
#include "platform/spill_file.h"
#include "platform/utf.h"

namespace quillet {

std::string NativePath(std::u16string_view path) { return ToUtf8(path); }
std::u16string PathFromNative(std::string_view native) { return FromUtf8(native); }

EntryType GetEntryType(std::u16string_view path) {
    if (path.empty()) return EntryType::None;
    struct stat st;
    // stat follows symbolic links: a link to a folder is a Directory and a dangling link is None,
    // although PathPresent, which uses lstat, still finds it.
    if (::stat(NativePath(path).c_str(), &st) != 0) return EntryType::None;
    if (S_ISDIR(st.st_mode)) return EntryType::Directory;
    if (S_ISREG(st.st_mode)) return EntryType::File;
    return EntryType::Other;
}

std::uint64_t RegularFileSize(std::u16string_view path) {
    struct stat st;
    if (path.empty() || ::stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

bool PathPresent(std::u16string_view path) {
    if (path.empty()) return false;
    struct stat st;
    return ::lstat(NativePath(path).c_str(), &st) == 0;
}

bool IsSameFile(std::u16string_view a, std::u16string_view b) {
    struct stat sa, sb;
    if (a.empty() || b.empty() || ::stat(NativePath(a).c_str(), &sa) != 0 || ::stat(NativePath(b).c_str(), &sb) != 0)
        return false;
    // An inode number is unique only within its device, so both must match. Hard links and
    // symbolic links to one file therefore count as the same file.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
    // Widened to 64 bits before multiplying; 1 s and 500000000 ns give 1500000000.
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The change time moves with every write and truncation, and no program can
// set it back.
FileStamp StampOf(const struct stat& st) {
    return FileStamp{static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

}  // namespace

std::optional<std::int64_t> FileModifiedTime(std::u16string_view path) {
    struct stat st;
    if (path.empty() || ::stat(NativePath(path).c_str(), &st) != 0) return std::nullopt;
    return Nanoseconds(st.st_mtim);
}

void InputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

InputFile InputFile::Open(std::u16string_view path) {
    InputFile file;
    std::string native = NativePath(path);
    if (native.empty()) {
        file.problem_ = FileProblem::Missing;
        return file;
    }
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a
    // writer; O_NOCTTY: a terminal never becomes ours.
    int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the lstat below may overwrite errno. open reports ENOENT both for
        // an absent name and for a link whose target is absent; lstat looks at the link itself and
        // tells the two apart.
        int error = errno;
        struct stat link;
        file.problem_ = error == ENOENT && ::lstat(native.c_str(), &link) == 0 && S_ISLNK(link.st_mode)
                            ? FileProblem::DanglingLink
                            : FileProblemFromErrno(error, false);
        return file;
    }
    // Asks the descriptor, not the path, so type, size and stamp belong to the file that will be
    // read even if the name is given to another file meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        file.problem_ = FileProblem::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        file.problem_ = FileProblem::NotRegular;
    } else {
        int flags = ::fcntl(fd, F_GETFL);
        // Non-blocking mode was wanted only for the open itself; the other status flags are kept.
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) file.problem_ = FileProblem::Unreadable;
    }
    if (file.problem_ != FileProblem::None) {
        ::close(fd);
        return file;
    }
    file.fd_ = fd;
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    file.stamp_ = StampOf(st);
    file.stamped_ = true;
    file.path_ = std::u16string(path);
    return file;
}

bool ReadFileStamp(int fd, FileStamp& stamp) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    stamp = StampOf(st);
    return true;
}

bool ReadExactlyAt(int fd, std::int64_t offset, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // Large reads go in parts of at most 1 GiB: 2.5 GiB takes at least three calls, of 1, 1
        // and 0.5 GiB. pread leaves the descriptor's own offset alone.
        const std::size_t chunk = std::min<std::size_t>(size - done, std::size_t{1} << 30);
        const ssize_t n = ::pread(fd, data + done, chunk, offset + static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the range did, which fails like an error; `data` may
        // then be partly filled.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteNewFile(std::u16string_view path, std::string_view bytes) {
    std::string native = NativePath(path);
    if (native.empty()) return false;
    // O_EXCL refuses a name that exists, so the unlink after a failed write removes a file this
    // call created and not an earlier one.
    UniqueFd fd(::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.Get() < 0) return false;
    if (!WriteAll(fd.Get(), bytes)) {
        ::unlink(native.c_str());
        return false;
    }
    return true;
}

bool WriteFileReplacing(std::u16string_view path, const std::vector<FilePiece>& pieces,
                        const CancelToken& cancel) {
    std::string native = NativePath(path);
    // A trailing slash names a folder, which cannot be the target of a file.
    if (native.empty() || native.back() == '/') return false;
    OutputFile file(PathFromNative(NativeFolderOf(native)));
    return file.Open() && file.Write(pieces, cancel) && file.PublishReplacing(path);
}

bool MoveFileNoReplace(std::u16string_view from, std::u16string_view to, const CancelToken& cancel) {
    PlaceResult moved = RenameNoReplace(from, to);
    // Only a move between file systems goes on to the copy; an existing target or another error
    // ends here with false.
    if (moved.status != PlaceStatus::OtherFileSystem) return moved.status == PlaceStatus::Done;
    // Across file systems: a copy in an unnamed file beside the target, which
    // gets the name only once it is complete.
    InputFile source = InputFile::Open(from);
    std::string native = NativePath(to);
    OutputFile copy(PathFromNative(NativeFolderOf(native)));
    // The source is unlinked after the copy has its name, so a failed or cancelled copy leaves it
    // in place.
    if (!source.IsOpen() || !copy.Open() || !copy.CopyFrom(source.Fd(), cancel) ||
        copy.PublishNoReplace(to).status != PlaceStatus::Done)
        return false;
    ::unlink(NativePath(from).c_str());
    return true;
}

bool ResetToUsualMode(std::u16string_view path) {
    // With a umask of 022 this gives 0644.
    return ::chmod(NativePath(path).c_str(), 0666 & ~CurrentUmask()) == 0;
}

bool RemoveFile(std::u16string_view path) { return ::unlink(NativePath(path).c_str()) == 0; }

bool RemoveEmptyFolder(std::u16string_view path) { return ::rmdir(NativePath(path).c_str()) == 0; }

namespace {
// Tries the name as a file first and treats it as a folder only when the system says so. A
// symbolic link is thus removed itself and its target left alone.
bool RemoveTreeAt(int parentFd, const char* name, int depth) {
    // Each level keeps a folder open while it recurses, so the depth limit bounds both descriptors
    // and stack.
    if (depth > 64) return false;
    if (::unlinkat(parentFd, name, 0) == 0) return true;
    // Linux answers EISDIR for a folder, POSIX specifies EPERM. A name that is already gone counts
    // as removed.
    if (errno != EISDIR && errno != EPERM) return errno == ENOENT;
    // O_NOFOLLOW keeps the descent inside the tree if the name has become a link since the unlink
    // attempt.
    int dirFd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return false;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        // The recursive call stands before `&& ok`, so one failure does not stop the removal of
        // the remaining entries.
        ok = RemoveTreeAt(::dirfd(dir), e->d_name, depth + 1) && ok;
    }
    ::closedir(dir);
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}
}  // namespace

bool RemoveTree(std::u16string_view path) {
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty()) return false;
    return RemoveTreeAt(AT_FDCWD, native.c_str(), 0);
}

std::vector<FolderEntry> ListFolder(std::u16string_view folder) {
    std::vector<FolderEntry> entries;
    std::string native = NativePath(folder);
    if (native.empty()) return entries;
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return entries;
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = PathFromNative(e->d_name);
        struct stat st;
        // Follows links, so a link to a folder is listed as Directory. An entry that cannot be
        // examined stays in the list with its initial type.
        if (::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0) {
            entry.type = S_ISDIR(st.st_mode)   ? EntryType::Directory
                         : S_ISREG(st.st_mode) ? EntryType::File
                                               : EntryType::Other;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

bool FileSystemIsFull(std::u16string_view folder) {
    struct statvfs fs;
    if (::statvfs(folder.empty() ? "." : NativePath(folder).c_str(), &fs) != 0) return false;
    // Full means less than 1 MiB available to ordinary users: with 4096-byte units, 255 free ones
    // (1044480 bytes) are full and 256 are not.
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < (1ull << 20);
}

std::size_t FileNameLimit(std::u16string_view folder) {
    std::string native = folder.empty() ? std::string(".") : NativePath(folder);
    long limit = ::pathconf(native.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both for an error and for no fixed limit; 255 serves for both.
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// Counted in UTF-8 bytes, to compare with FileNameLimit: a Chinese character that is one UTF-16
// unit usually takes three.
std::size_t FileNameLength(std::u16string_view name) { return NativePath(name).size(); }

std::int64_t OwnFolderAge(std::u16string_view path) {
    struct stat st;
    // lstat rejects a link to a folder, and the owner must be the effective user; otherwise the
    // answer is -1.
    if (::lstat(NativePath(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return -1;
    std::int64_t age = static_cast<std::int64_t>(::time(nullptr)) - static_cast<std::int64_t>(st.st_mtime);
    // A modification time in the future gives 0, so a negative result keeps its one meaning.
    return age < 0 ? 0 : age;
}

std::u16string TempFolderPath() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = (env && *env) ? env : "/tmp";
    if (folder.back() != '/') folder.push_back('/');
    return PathFromNative(folder);
}

std::u16string MakePrivateFolder(std::u16string_view parent, std::u16string_view prefix) {
    std::string templ = NativePath(parent);
    if (!templ.empty() && templ.back() != '/') templ.push_back('/');
    templ += NativePath(prefix);
    templ += "XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return {};
    struct stat st;
    if (::lstat(buffer.data(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 0077) != 0) {
        return {};
    }
    std::string made(buffer.data());
    made.push_back('/');
    return PathFromNative(made);
}

}  // namespace quillet
