#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "platform/spill_file.h"
#include "platform/utf.h"

namespace quillet {
namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left > (1u << 30) ? (1u << 30) : left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& native) {
    auto slash = native.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return native.substr(0, slash);
}

std::string RandomSuffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < 10; ++i) s.push_back(alphabet[rng() % 36]);
    return s;
}

// Copies a file's bytes into a new file at `to` (exclusive create).
bool CopyToNew(const std::string& from, const std::string& to) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return false;
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.fd < 0) return false;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || !WriteAll(out.fd, std::string_view(buffer, static_cast<std::size_t>(n)))) {
            ::unlink(to.c_str());
            return false;
        }
        if (n == 0) break;
    }
    if (::fsync(out.fd) != 0 && errno != EINVAL) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string NativePath(std::u16string_view path) { return ToUtf8(path); }
std::u16string PathFromNative(std::string_view native) { return FromUtf8(native); }

EntryType GetEntryType(std::u16string_view path) {
    if (path.empty()) return EntryType::None;
    struct stat st;
    if (::stat(NativePath(path).c_str(), &st) != 0) return EntryType::None;
    if (S_ISDIR(st.st_mode)) return EntryType::Directory;
    if (S_ISREG(st.st_mode)) return EntryType::File;
    return EntryType::Other;
}

bool PathPresent(std::u16string_view path) {
    if (path.empty()) return false;
    struct stat st;
    return ::lstat(NativePath(path).c_str(), &st) == 0;
}

std::u16string FileProblemText(FileProblem problem) {
    switch (problem) {
    case FileProblem::None: return {};
    case FileProblem::Missing: return u"无法读取文件：文件不存在";
    case FileProblem::DanglingLink: return u"无法读取文件：链接指向的文件不存在";
    case FileProblem::LinkLoop: return u"无法读取文件：符号链接循环";
    case FileProblem::NoReadPermission: return u"无法读取文件：没有读取权限";
    case FileProblem::NotRegular: return u"不是普通文件";
    case FileProblem::Unreadable: return u"无法读取文件";
    case FileProblem::DiskFull: return u"磁盘已满";
    case FileProblem::NoWritePermission: return u"没有写入权限";
    case FileProblem::ReadOnly: return u"目标位置只读";
    case FileProblem::NameTooLong: return u"文件名过长";
    case FileProblem::WriteFailed: return {};
    }
    return {};
}

std::u16string WithFileProblem(std::u16string text, FileProblem problem) {
    std::u16string reason = FileProblemText(problem);
    if (!reason.empty()) text += u"（" + reason + u"）";
    return text;
}

FileProblem FileProblemFromErrno(int error, bool writing) {
    switch (error) {
    case ENOENT: case ENOTDIR: return writing ? FileProblem::WriteFailed : FileProblem::Missing;
    case ELOOP: return FileProblem::LinkLoop;
    case EACCES: case EPERM: return writing ? FileProblem::NoWritePermission : FileProblem::NoReadPermission;
    case ENXIO: case ENODEV: case EISDIR: return FileProblem::NotRegular;  // a socket, a device, a folder
    case ENOSPC: case EDQUOT: return FileProblem::DiskFull;
    case EROFS: return FileProblem::ReadOnly;
    case ENAMETOOLONG: return FileProblem::NameTooLong;
    default: return writing ? FileProblem::WriteFailed : FileProblem::Unreadable;
    }
}

InputFile::~InputFile() { Close(); }

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), problem_(other.problem_), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        problem_ = other.problem_;
        size_ = other.size_;
    }
    return *this;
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
        int error = errno;
        struct stat link;
        file.problem_ = error == ENOENT && ::lstat(native.c_str(), &link) == 0 && S_ISLNK(link.st_mode)
                            ? FileProblem::DanglingLink
                            : FileProblemFromErrno(error, false);
        return file;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        file.problem_ = FileProblem::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        file.problem_ = FileProblem::NotRegular;
    } else {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) file.problem_ = FileProblem::Unreadable;
    }
    if (file.problem_ != FileProblem::None) {
        ::close(fd);
        return file;
    }
    file.fd_ = fd;
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    return file;
}

ReadResult ReadWholeFile(std::u16string_view path, std::string& bytes, std::uint64_t maxSize) {
    bytes.clear();
    InputFile file = InputFile::Open(path);
    if (!file.IsOpen()) return {ReadStatus::OpenFailed, file.Problem()};
    const std::uint64_t size = file.Size();
    if (size == 0) return {ReadStatus::EmptyFile};
    if (size > maxSize) return {ReadStatus::ReadFailed};
    try {
        bytes.resize(size);
    } catch (const std::exception&) {
        bytes.clear();
        return {ReadStatus::ReadFailed};
    }
    std::uint64_t done = 0;
    while (done < size) {
        std::size_t chunk = size - done > (1u << 30) ? (1u << 30) : static_cast<std::size_t>(size - done);
        ssize_t n = ::read(file.Fd(), bytes.data() + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A file that shrank while being read, or an input/output error.
            bytes.clear();
            return {ReadStatus::ReadFailed, FileProblem::Unreadable};
        }
        done += static_cast<std::uint64_t>(n);
    }
    return {ReadStatus::Ok};
}

bool WriteNewFile(std::u16string_view path, std::string_view bytes) {
    std::string native = NativePath(path);
    if (native.empty()) return false;
    Fd fd(::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.fd < 0) return false;
    if (!WriteAll(fd.fd, bytes)) {
        ::unlink(native.c_str());
        return false;
    }
    return true;
}

bool WriteFileReplacing(std::u16string_view path, std::string_view bytes) {
    return WriteFileReplacing(path, std::vector<FilePiece>{FilePiece{bytes}});
}

bool WriteFileReplacing(std::u16string_view path, const std::vector<FilePiece>& pieces,
                        const CancelToken& cancel) {
    std::string native = NativePath(path);
    if (native.empty() || native.back() == '/') return false;
    std::string folder = FolderOf(native);
    std::string temp;
    int raw = -1;
    for (int attempt = 0; attempt < 20 && raw < 0; ++attempt) {
        temp = folder + "/.quillet-" + RandomSuffix() + ".tmp";
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (raw < 0 && errno != EEXIST) return false;
    }
    if (raw < 0) return false;
    // Created files get the usual 0666 minus umask, as a plain create would.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(raw, 0666 & ~mask);
    bool ok = true;
    for (const FilePiece& piece : pieces)
        ok = ok && !cancel.IsCancelled() && (piece.spill ? piece.spill->CopyTo(raw, cancel) : WriteAll(raw, piece.bytes));
    // Only an existing file has something to lose if the new data are not on
    // the disk yet when the rename is.
    struct stat existing;
    if (ok && ::lstat(native.c_str(), &existing) == 0) ok = ::fsync(raw) == 0;
    ok = ::close(raw) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), native.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool MoveFileNoReplace(std::u16string_view from, std::u16string_view to) {
    std::string src = NativePath(from);
    std::string dst = NativePath(to);
    if (src.empty() || dst.empty()) return false;
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    if (err == EEXIST) return false;
    if (err == EINVAL || err == ENOSYS) {
        // The file system has no no-replace rename: a hard link fails on an existing target.
        if (::link(src.c_str(), dst.c_str()) == 0) {
            ::unlink(src.c_str());
            return true;
        }
        err = errno;
        if (err == EEXIST) return false;
    }
    if (err != EXDEV && err != EPERM && err != EINVAL && err != ENOSYS) return false;
    if (!CopyToNew(src, dst)) return false;
    ::unlink(src.c_str());
    return true;
}

bool RemoveFile(std::u16string_view path) { return ::unlink(NativePath(path).c_str()) == 0; }

bool RemoveEmptyFolder(std::u16string_view path) { return ::rmdir(NativePath(path).c_str()) == 0; }

namespace {
bool RemoveTreeAt(int parentFd, const char* name, int depth) {
    if (depth > 64) return false;
    if (::unlinkat(parentFd, name, 0) == 0) return true;
    if (errno != EISDIR && errno != EPERM) return errno == ENOENT;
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
