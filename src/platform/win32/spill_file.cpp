// The spill file of platform/spill_file.h on Win32: a hidden file beside the
// output whose name is removed at once where the file system allows it
// (POSIX delete semantics, NTFS on Windows 10 and later), and which is
// deleted on close in any case, so the system removes it however the program
// ends. Writes and reads name their offsets, so reading the contents never
// moves the place the next append goes to.
#include "platform/spill_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/win32/handle_io.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

using win32::HandleOf;

constexpr std::size_t kChunk = std::size_t{1} << 20;
// FileDispositionInfoEx, which the headers show only for newer targets.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// Reads [offset, end) and hands each chunk to `sink`.
template <class Sink>
bool ReadChunks(HANDLE file, std::int64_t offset, std::int64_t end, Sink sink) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(end - offset, kChunk)));
    while (offset < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(end - offset, kChunk));
        if (!win32::ReadAt(file, offset, buffer.data(), want) || !sink(buffer.data(), want)) return false;
        offset += static_cast<std::int64_t>(want);
    }
    return true;
}

std::u16string RandomName() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char16_t alphabet[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    std::u16string name = u".quillet-spill-";
    for (int i = 0; i < 10; ++i) name.push_back(alphabet[rng() % 36]);
    return name;
}

}  // namespace

SpillFile::~SpillFile() {
    if (fd_ >= 0) ::_close(fd_);
}

bool SpillFile::Open(std::u16string_view folder) {
    if (fd_ >= 0) return true;
    std::u16string prefix = folder.empty() ? std::u16string(u".\\") : std::u16string(folder);
    if (prefix.back() != u'\\' && prefix.back() != u'/') prefix.push_back(u'\\');
    for (int attempt = 0; attempt < 20; ++attempt) {
        HANDLE file = ::CreateFileW(win32::FileApiPath(prefix + RandomName()).c_str(),
                                    GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return false;
        }
        FILE_DISPOSITION_INFO_EX unlinkNow{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
        ::SetFileInformationByHandle(file, kDispositionInfoEx, &unlinkNow, sizeof unlinkNow);
        fd_ = win32::DescriptorFor(file, _O_RDWR);
        return fd_ >= 0;
    }
    return false;
}

bool SpillFile::Append(std::string_view bytes) {
    if (fd_ < 0 || failed_) return false;
    if (!win32::WriteAt(HandleOf(fd_), size_, bytes.data(), bytes.size())) {
        failed_ = true;
        return false;
    }
    size_ += static_cast<std::int64_t>(bytes.size());
    return true;
}

bool SpillFile::AppendRange(int fd, std::int64_t offset, std::int64_t length) {
    if (fd_ < 0 || failed_) return false;
    HANDLE self = HandleOf(fd_);
    std::int64_t at = size_;
    bool ok = ReadChunks(HandleOf(fd), offset, offset + length, [&](const char* data, std::size_t n) {
        if (!win32::WriteAt(self, at, data, n)) return false;
        at += static_cast<std::int64_t>(n);
        return true;
    });
    if (!ok) {
        failed_ = true;
        return false;
    }
    size_ += length;
    return true;
}

bool SpillFile::CopyTo(int fd, const CancelToken& cancel) const {
    if (failed_ || (fd_ < 0 && size_ > 0)) return false;
    if (size_ == 0) return true;
    return win32::CopyRange(HandleOf(fd_), 0, size_, HandleOf(fd), cancel);
}

bool SpillFile::ReadAll(std::string& out) const { return ReadRange(0, size_, out); }

bool SpillFile::ReadRange(std::int64_t offset, std::int64_t length, std::string& out) const {
    if (failed_ || offset < 0 || length < 0 || offset + length > size_) return false;
    if (length == 0) return true;
    if (fd_ < 0) return false;
    return ReadChunks(HandleOf(fd_), offset, offset + length, [&](const char* data, std::size_t n) {
        out.append(data, n);
        return true;
    });
}

}  // namespace quillet
