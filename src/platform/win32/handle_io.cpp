/*
 * Moves bytes through synchronous Win32 handles in loops, since one call may move fewer than
 * asked. Each turn advances by the count actually moved, and a turn that fails or moves nothing
 * ends the loop with false. CopyRange pairs reads at an offset with writes at the output's own
 * position, so the output must be positioned before the call.
 */
#include "platform/win32/handle_io.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <vector>

namespace quillet::win32 {
namespace {

// One call moves at most this much.
constexpr std::size_t kLargestCall = std::size_t{64} << 20;
constexpr std::size_t kCopyBuffer = std::size_t{1} << 20;

OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED position{};
    // An offset of 0x100000005 splits into Offset 5 and OffsetHigh 1.
    position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return position;
}

// The cap comes before the cast, so 4 GiB becomes a call of 64 MiB; cast first, it would become 0.
DWORD CallSize(std::size_t size) { return static_cast<DWORD>(std::min(size, kLargestCall)); }

// A read or write at an offset moves a synchronous handle's file position
// too; this puts it back, so that whoever reads the file from its position
// (a copy of a whole input) still starts where it was.
class KeptPosition {
public:
    explicit KeptPosition(HANDLE file) : file_(file) {
        LARGE_INTEGER zero{};
        // If the position cannot be read, kept_ stays false and the destructor does not move the
        // file to a made-up place.
        kept_ = ::SetFilePointerEx(file_, zero, &position_, FILE_CURRENT) != 0;
    }
    ~KeptPosition() {
        if (kept_) ::SetFilePointerEx(file_, position_, nullptr, FILE_BEGIN);
    }
    KeptPosition(const KeptPosition&) = delete;
    KeptPosition& operator=(const KeptPosition&) = delete;

private:
    HANDLE file_;
    LARGE_INTEGER position_{};
    bool kept_ = false;
};

}  // namespace

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int DescriptorFor(HANDLE handle, int flags) {
    // _O_BINARY keeps the C runtime from translating line ends and from taking a Ctrl-Z byte for
    // the end of the file.
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) ::CloseHandle(handle);
    return fd;
}

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(file, data, CallSize(size), &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool WriteAt(HANDLE file, std::int64_t offset, const char* data, std::size_t size) {
    KeptPosition kept(file);
    while (size > 0) {
        OVERLAPPED position = At(offset);
        DWORD written = 0;
        if (!::WriteFile(file, data, CallSize(size), &written, &position) || written == 0) return false;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

bool ReadAt(HANDLE file, std::int64_t offset, char* data, std::size_t size) {
    KeptPosition kept(file);
    while (size > 0) {
        OVERLAPPED position = At(offset);
        DWORD got = 0;
        if (!::ReadFile(file, data, CallSize(size), &got, &position)) return false;
        if (got == 0) {
            ::SetLastError(ERROR_HANDLE_EOF);  // the file is shorter than it was
            return false;
        }
        data += got;
        size -= got;
        offset += got;
    }
    return true;
}

bool CopyRange(HANDLE in, std::int64_t offset, std::int64_t length, HANDLE out, const CancelToken& cancel) {
    // `length` must not be negative, as the cast would make it huge. A length of 0 skips the loop
    // and succeeds.
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyBuffer)));
    for (std::int64_t done = 0; done < length;) {
        if (cancel.IsCancelled()) {
            ::SetLastError(ERROR_CANCELLED);
            return false;
        }
        const std::size_t slice = static_cast<std::size_t>(std::min<std::int64_t>(length - done, buffer.size()));
        // A length of 2.5 MiB goes in slices of 1, 1 and 0.5 MiB. After a failure or a cancel,
        // slices already written stay in `out`.
        if (!ReadAt(in, offset + done, buffer.data(), slice) || !WriteAll(out, buffer.data(), slice)) return false;
        done += static_cast<std::int64_t>(slice);
    }
    return true;
}

}  // namespace quillet::win32
