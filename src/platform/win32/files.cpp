// The file operations of platform/files.h on the wide-character Win32 API.
//
// Files are opened with every FILE_SHARE flag, so reading an input never
// stands in the way of another program that has it open. Descriptors handed
// out (InputFile::Fd) are C runtime descriptors over the Win32 handle, as the
// interface is shared with the POSIX build.
#include "platform/files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <utility>

#include "platform/output_file.h"
#include "platform/positional_read.h"
#include "platform/spill_file.h"
#include "platform/utf.h"
#include "platform/win32/handle_io.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

using win32::FileApiPath;

#ifndef ERROR_DISK_QUOTA_EXCEEDED
// Defined here only when the SDK headers lack it, so that the switch in ProblemFromLastError can
// name the quota error on either kind of SDK.
#define ERROR_DISK_QUOTA_EXCEEDED 1295L  // winerror.h of newer SDKs
#endif

// FILE_SHARE_DELETE also lets other programs rename or delete the file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Closes a handle when it goes out of scope.
struct Handle {
    // INVALID_HANDLE_VALUE marks an object that owns nothing, which is also the state Release
    // leaves behind.
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() {
        if (Valid()) ::CloseHandle(h);
    }
    // A copy would close the same handle a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, other Win32 calls as null; both count
    // as nothing to close.
    bool Valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    // The caller owns the handle from here on, and the destructor finds nothing to close.
    HANDLE Release() { return std::exchange(h, INVALID_HANDLE_VALUE); }
};

// The separator stays on the result: "C:\a.txt" gives "C:\", since a bare "C:" would mean the
// current folder of that drive. A name without a separator gives ".".
std::u16string FolderOf(std::u16string_view path) {
    std::size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos) return u".";
    return std::u16string(path.substr(0, slash + 1));
}

// An empty folder stays empty, because a lone backslash would turn a relative name appended to it
// into one at the root of the drive.
std::u16string WithSeparator(std::u16string folder) {
    if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder.push_back(u'\\');
    return folder;
}

// The error code is a parameter, not read here, so that a caller can save it before further API
// calls overwrite it. With `writing` set, a path that is not there counts as a failed write rather
// than a missing input.
FileProblem ProblemFromLastError(DWORD error, bool writing) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME: case ERROR_DIRECTORY:
        return writing ? FileProblem::WriteFailed : FileProblem::Missing;
    case ERROR_CANT_RESOLVE_FILENAME: return FileProblem::LinkLoop;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
        return writing ? FileProblem::NoWritePermission : FileProblem::NoReadPermission;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: case ERROR_DISK_QUOTA_EXCEEDED: return FileProblem::DiskFull;
    case ERROR_WRITE_PROTECT: return FileProblem::ReadOnly;
    case ERROR_FILENAME_EXCED_RANGE: return FileProblem::NameTooLong;
    default: return writing ? FileProblem::WriteFailed : FileProblem::Unreadable;
    }
}

// The attributes of what a reparse point (a symbolic link, a junction)
// leads to, or INVALID_FILE_ATTRIBUTES when it leads nowhere.
DWORD FollowedAttributes(const std::wstring& native, DWORD attributes) {
    // Only reparse points cost an open; other attributes, and the failure value, pass through
    // unchanged.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes;
    // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows the link to its target. Access 0 asks
    // for metadata only, so no right to read the content is needed, and FILE_FLAG_BACKUP_SEMANTICS
    // is what lets CreateFileW open a folder.
    Handle target(::CreateFileW(native.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!target.Valid() || !::GetFileInformationByHandle(target.h, &info)) return INVALID_FILE_ATTRIBUTES;
    return info.dwFileAttributes;
}

EntryType TypeOf(DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryType::None;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryType::Directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryType::Other;
    return EntryType::File;
}

// A new file at `path` that did not exist before; invalid when that fails.
HANDLE CreateNew(const std::wstring& native, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    // CREATE_NEW tests for the name and creates the file in one step, so no other program can slip
    // in between. Until the handle closes, others may read or delete the file but not write to it.
    return ::CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         attributes, nullptr);
}

}  // namespace

// Native text at this interface is UTF-8; the variables called `native` elsewhere in these
// functions are the wide strings handed to Win32.
std::string NativePath(std::u16string_view path) { return ToUtf8(path); }
std::u16string PathFromNative(std::string_view native) { return FromUtf8(native); }

EntryType GetEntryType(std::u16string_view path) {
    if (path.empty()) return EntryType::None;
    std::wstring native = FileApiPath(path);
    // GetFileAttributesW describes a link itself, hence the second step to its target. A link that
    // leads nowhere becomes None here, although PathPresent reports it as present.
    return TypeOf(FollowedAttributes(native, ::GetFileAttributesW(native.c_str())));
}

// Returns 0 for anything that is not a readable regular file, so a caller cannot tell that from an
// empty file.
std::uint64_t RegularFileSize(std::u16string_view path) {
    if (path.empty()) return 0;
    Handle file(::CreateFileW(FileApiPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.Valid() || ::GetFileType(file.h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    // The high half must be widened before the shift, as shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

std::optional<std::int64_t> FileModifiedTime(std::u16string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !::GetFileAttributesExW(FileApiPath(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // The raw FILETIME value: 100 ns ticks since 1601 in UTC, not Unix seconds. For a link it is
    // the time of the link itself.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                     data.ftLastWriteTime.dwLowDateTime);
}

bool PathPresent(std::u16string_view path) {
    if (path.empty()) return false;
    return ::GetFileAttributesW(FileApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Compares identity instead of spelling: the volume serial number and file index agree for hard
// links, links to the file and differently written paths. Both paths must open, so two equal paths
// to a missing file give false.
bool IsSameFile(std::u16string_view a, std::u16string_view b) {
    if (a.empty() || b.empty()) return false;
    BY_HANDLE_FILE_INFORMATION first, second;
    auto identify = [](std::u16string_view path, BY_HANDLE_FILE_INFORMATION& info) {
        Handle file(::CreateFileW(FileApiPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file.Valid() && ::GetFileInformationByHandle(file.h, &info);
    };
    if (!identify(a, first) || !identify(b, second)) return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

void InputFile::Close() {
    // _close also closes the Win32 handle beneath the descriptor. Resetting fd_ afterwards makes a
    // second Close harmless.
    if (fd_ >= 0) ::_close(fd_);
    fd_ = -1;
}

// Failure is reported through problem_ in the returned object. The checks run on the open handle,
// so they describe the very file that will be read, even if the path changes meanwhile.
InputFile InputFile::Open(std::u16string_view path) {
    InputFile file;
    if (path.empty()) {
        file.problem_ = FileProblem::Missing;
        return file;
    }
    std::wstring native = FileApiPath(path);
    Handle handle(::CreateFileW(native.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.Valid()) {
        // Saved first, because GetFileAttributesW below may replace the last error.
        DWORD error = ::GetLastError();
        // A folder cannot be opened as a file; say what it is rather than "no permission".
        DWORD attributes = ::GetFileAttributesW(native.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            file.problem_ = FileProblem::NotRegular;
        } else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                   (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
            // The attributes show that the link exists, while the open, which follows it, found no
            // target.
            file.problem_ = FileProblem::DanglingLink;
        } else {
            file.problem_ = ProblemFromLastError(error, false);
        }
        return file;
    }
    // Pipes, consoles and devices are no documents.
    LARGE_INTEGER size;
    // The size is asked for only once the handle is known to be a disk file; `size` is therefore
    // set whenever problem_ is still None below.
    if (::GetFileType(handle.h) != FILE_TYPE_DISK) {
        file.problem_ = FileProblem::NotRegular;
    } else if (!::GetFileSizeEx(handle.h, &size)) {
        file.problem_ = FileProblem::Unreadable;
    }
    if (file.problem_ != FileProblem::None) return file;
    // DescriptorFor takes over the handle and closes it on failure, so it has to be released here
    // or it would be closed twice.
    file.fd_ = win32::DescriptorFor(handle.Release(), _O_RDONLY);
    if (file.fd_ < 0) {
        file.problem_ = FileProblem::Unreadable;
        return file;
    }
    file.size_ = static_cast<std::uint64_t>(size.QuadPart);
    // A stamp that cannot be read does not fail the open; stamped_ records whether stamp_ holds
    // one.
    file.stamped_ = ReadFileStamp(file.fd_, file.stamp_);
    file.path_ = std::u16string(path);
    return file;
}

bool ReadExactlyAt(int fd, std::int64_t offset, char* data, std::size_t size) {
    return win32::ReadAt(win32::HandleOf(fd), offset, data, size);
}

// Leaves `stamp` untouched on failure. ChangeTime also moves when only metadata changes, so it can
// reveal a change after which the last write time was set back.
bool ReadFileStamp(int fd, FileStamp& stamp) {
    HANDLE handle = win32::HandleOf(fd);
    FILE_BASIC_INFO times{};
    LARGE_INTEGER size;
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times) ||
        !::GetFileSizeEx(handle, &size))
        return false;
    stamp = FileStamp{static_cast<std::uint64_t>(size.QuadPart), times.LastWriteTime.QuadPart,
                      times.ChangeTime.QuadPart};
    return true;
}

bool WriteNewFile(std::u16string_view path, std::string_view bytes) {
    if (path.empty()) return false;
    std::wstring native = FileApiPath(path);
    Handle file(CreateNew(native));
    if (!file.Valid()) return false;
    // A partly written file is removed again. CREATE_NEW guarantees that it is the one made here
    // and not somebody's existing file. The handle goes first, so that it does not hold up the
    // deletion.
    if (!win32::WriteAll(file.h, bytes.data(), bytes.size())) {
        ::CloseHandle(file.Release());
        ::DeleteFileW(native.c_str());
        return false;
    }
    // A failing close counts as a failed write. Release keeps the destructor from closing the
    // handle again.
    return ::CloseHandle(file.Release()) != 0;
}

bool WriteFileReplacing(std::u16string_view path, const std::vector<FilePiece>& pieces,
                        const CancelToken& cancel) {
    // A path that ends in a separator names a folder and leaves no file name to publish under.
    if (path.empty() || path.back() == u'\\' || path.back() == u'/') return false;
    OutputFile file(FolderOf(path));
    // The chain stops at the first step that fails, so PublishReplacing is reached only after all
    // pieces have been written.
    return file.Open() && file.Write(pieces, cancel) && file.PublishReplacing(path);
}

namespace {

// The system calls this as a copy progresses; `token` is the CancelToken that MoveFileNoReplace
// passes along. PROGRESS_CANCEL makes the move itself return failure.
DWORD CALLBACK StopWhenCancelled(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                                 HANDLE, LPVOID token) {
    return static_cast<const CancelToken*>(token)->IsCancelled() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

}  // namespace

// The API takes the token as a plain LPVOID, hence the const_cast; StopWhenCancelled casts it back
// to const and only reads it.
bool MoveFileNoReplace(std::u16string_view from, std::u16string_view to, const CancelToken& cancel) {
    if (from.empty() || to.empty()) return false;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move
    // fail; across volumes the system copies (a cancel request stops the
    // copy and removes it), then removes the source.
    return ::MoveFileWithProgressW(FileApiPath(from).c_str(), FileApiPath(to).c_str(), StopWhenCancelled,
                                   const_cast<CancelToken*>(&cancel), MOVEFILE_COPY_ALLOWED) != 0;
}

bool ResetToUsualMode(std::u16string_view path) {
    // Windows files have no mode bits; their access rules come from the
    // folders they are made in.
    return PathPresent(path);
}

bool RemoveFile(std::u16string_view path) { return ::DeleteFileW(FileApiPath(path).c_str()) != 0; }

// RemoveDirectoryW refuses a folder that still has entries, so no content can be lost here.
bool RemoveEmptyFolder(std::u16string_view path) { return ::RemoveDirectoryW(FileApiPath(path).c_str()) != 0; }

namespace {

// The folder passed to RemoveTree is depth 0, so entries down to depth 64 are handled. Anything
// deeper returns false and stays, and with it the folders above it.
bool RemoveTreeAt(const std::u16string& path, int depth) {
    if (depth > 64) return false;
    const std::wstring native = FileApiPath(path);
    DWORD attributes = ::GetFileAttributesW(native.c_str());
    // An entry that is already gone counts as removed.
    if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    // Windows refuses to delete entries marked read-only, so the attribute is cleared first.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(native.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ::DeleteFileW(native.c_str()) != 0;
    // A link to a folder (a junction or a symbolic link) goes, not what it leads to.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ::RemoveDirectoryW(native.c_str()) != 0;
    bool ok = true;
    // ListFolder has finished its search before the first deletion, so removing entries cannot
    // disturb it. The recursive call stands left of `&& ok`, so that one failure does not stop the
    // remaining entries from being removed.
    for (const FolderEntry& entry : ListFolder(path))
        ok = RemoveTreeAt(WithSeparator(path) + entry.name, depth + 1) && ok;
    return ::RemoveDirectoryW(native.c_str()) != 0 && ok;
}

}  // namespace

bool RemoveTree(std::u16string_view path) {
    // Trailing separators go, but at least three characters stay: "C:\tmp\" becomes "C:\tmp",
    // while "C:\" keeps the separator that makes it the root.
    std::u16string folder(path);
    while (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    if (folder.empty()) return false;
    return RemoveTreeAt(folder, 0);
}

// The result is empty both for an empty folder and for one that cannot be listed. Entries come in
// the order the file system gives them, unsorted.
std::vector<FolderEntry> ListFolder(std::u16string_view folder) {
    std::vector<FolderEntry> entries;
    if (folder.empty()) return entries;
    const std::u16string prefix = WithSeparator(std::u16string(folder));
    WIN32_FIND_DATAW found;
    // FindExInfoBasic leaves out the short 8.3 names, and the large fetch asks for more entries
    // per query; both speed up big folders.
    HANDLE search = ::FindFirstFileExW(FileApiPath(prefix + u"*").c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        std::u16string name = win32::FromWide(found.cFileName);
        // In a do-while loop `continue` goes to the condition, so FindNextFileW still moves on.
        if (name == u"." || name == u"..") continue;
        FolderEntry entry;
        // The search describes a link itself, so its target is looked up: a link to a folder is
        // listed as Directory, a dangling one as None. RemoveTreeAt reads the attributes anew for
        // this reason and does not go by `type`.
        entry.type = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? GetEntryType(prefix + name)
                                                                             : TypeOf(found.dwFileAttributes);
        entry.name = std::move(name);
        entries.push_back(std::move(entry));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return entries;
}

// The figure is what the calling user may still use, so quotas count. Less than 1 MiB is full:
// 1048575 bytes are, 1048576 are not. When the space cannot be determined the answer is false.
bool FileSystemIsFull(std::u16string_view folder) {
    ULARGE_INTEGER available;
    const std::wstring native = FileApiPath(folder.empty() ? std::u16string_view(u".") : folder);
    if (!::GetDiskFreeSpaceExW(native.c_str(), &available, nullptr, nullptr)) return false;
    return available.QuadPart < (1ull << 20);
}

std::size_t FileNameLimit(std::u16string_view folder) {
    wchar_t root[MAX_PATH + 1] = {};
    DWORD limit = 0;
    const std::wstring native = FileApiPath(folder.empty() ? std::u16string_view(u".") : folder);
    // GetVolumeInformationW wants the root of a volume, which GetVolumePathNameW finds for any
    // path on it, mounted folders included. If either call fails, the usual limit of 255 applies.
    if (::GetVolumePathNameW(native.c_str(), root, MAX_PATH + 1) &&
        ::GetVolumeInformationW(root, nullptr, 0, nullptr, &limit, nullptr, nullptr, 0) && limit > 0)
        return limit;
    return 255;
}

// Counts UTF-16 units, the unit in which FileNameLimit gives its result, so the two can be
// compared directly.
std::size_t FileNameLength(std::u16string_view name) { return name.size(); }

std::int64_t OwnFolderAge(std::u16string_view path) {
    // Folders under the user's temporary path are the user's: that folder
    // lets no one else in, so a folder found there counts as ours.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !::GetFileAttributesExW(FileApiPath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    // A link is turned away, since these attributes and times would be its own and not those of
    // the folder it leads to.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return -1;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& t) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    // Whole seconds since the last write: a difference of 600000000 ticks gives 60.
    const std::int64_t age = (ticks(now) - ticks(data.ftLastWriteTime)) / 10000000;  // 100 ns units
    // A time in the future, as after a clock change, becomes age 0, because a negative result
    // means that there is no such folder.
    return age < 0 ? 0 : age;
}

std::u16string TempFolderPath() {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    // On success the length excludes the terminating null; a value above MAX_PATH is the buffer
    // size needed, with no path stored. Both failures fall back to the current folder.
    if (length == 0 || length > MAX_PATH) return u".\\";
    return WithSeparator(win32::FromWide(std::wstring_view(buffer, length)));
}

std::u16string MakePrivateFolder(std::u16string_view parent, std::u16string_view prefix) {
    // The name carries the process id and the tick count, as the job folder
    // "OrvelQuillet_%lu_%llu" does; a name already taken (two folders in one
    // tick) moves on to the next count. The folder inherits the access rules
    // of the user's temporary folder, which only the user may enter.
    const std::u16string base = WithSeparator(std::u16string(parent)) + std::u16string(prefix);
    const unsigned long process = ::GetCurrentProcessId();
    unsigned long long tick = ::GetTickCount64();
    // With process 42, tick 1000 and prefix "p_", the first try is "p_42_1000" and the next
    // "p_42_1001".
    for (int attempt = 0; attempt < 1000; ++attempt, ++tick) {
        std::u16string folder =
            base + FromUtf8(std::to_string(process)) + u"_" + FromUtf8(std::to_string(tick));
        // CreateDirectoryW fails on an existing name, so success means that this call made the
        // folder.
        if (::CreateDirectoryW(FileApiPath(folder).c_str(), nullptr)) return folder + u"\\";
        // Any other error, such as a missing parent, would only repeat with the next name, so the
        // search ends with an empty path, which is also the result when all tries are used up.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace quillet
