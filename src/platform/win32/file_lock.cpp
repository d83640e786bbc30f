// FileLock (platform/file_lock.h) on Win32: an exclusive byte-range lock
// (LockFileEx) on the lock file, which the system drops when its holder's
// handle closes, however the process ends. The file is opened with every
// sharing flag, so whoever takes the lock may also remove the file.
#include "platform/file_lock.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool LockWithoutWaiting(HANDLE file) {
    OVERLAPPED start{};
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start) != 0;
}

}  // namespace

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
    if (fd_ >= 0) ::_close(fd_);  // closing drops the lock
    fd_ = -1;
}

FileLock::State FileLock::Create(std::u16string_view path) {
    Release();
    HANDLE file = ::CreateFileW(win32::FileApiPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return State::Failed;
    if (!LockWithoutWaiting(file)) {
        ::CloseHandle(file);
        return State::Busy;
    }
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd_ < 0) {
        ::CloseHandle(file);
        return State::Failed;
    }
    return State::Held;
}

FileLock::State FileLock::Open(std::u16string_view path) {
    Release();
    const std::wstring native = win32::FileApiPath(path);
    // A link is never followed to a lock file elsewhere.
    DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? State::Missing : State::Failed;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return State::Failed;
    HANDLE file = ::CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return State::Missing;
        return error == ERROR_SHARING_VIOLATION ? State::Busy : State::Failed;
    }
    if (!LockWithoutWaiting(file)) {
        DWORD error = ::GetLastError();
        ::CloseHandle(file);
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? State::Busy : State::Failed;
    }
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd_ < 0) {
        ::CloseHandle(file);
        return State::Failed;
    }
    return State::Held;
}

bool FileLock::StillLinked() const {
    if (fd_ < 0) return false;
    FILE_STANDARD_INFO info{};
    if (!::GetFileInformationByHandleEx(HandleOf(fd_), FileStandardInfo, &info, sizeof info)) return false;
    return !info.DeletePending && info.NumberOfLinks > 0;
}

}  // namespace quillet
