// OutputFile (platform/output_file.h) on Win32. Windows has no unnamed files:
// the output is made under a hidden temporary name in its folder and marked
// for deletion at once, so that an output that is never published vanishes
// even when the program is killed. Publishing clears that mark and renames
// the open file through its handle, without or with replacing.
#include "platform/output_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/spill_file.h"
#include "platform/utf.h"
#include "platform/win32/handle_io.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

using win32::HandleOf;

// Size of the read buffer in CopyFrom, 1 MiB; a DWORD because ReadFile takes its count as one.
constexpr DWORD kChunk = DWORD{1} << 20;

// Codes not listed here end up as WriteFailed, among them ERROR_CANCELLED, ERROR_DIRECTORY and
// ERROR_GEN_FAILURE, which this class passes to Fail itself.
FileProblem WriteProblem(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
        return FileProblem::NoWritePermission;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: case 1295L /* ERROR_DISK_QUOTA_EXCEEDED */:
        return FileProblem::DiskFull;
    case ERROR_WRITE_PROTECT: return FileProblem::ReadOnly;
    case ERROR_FILENAME_EXCED_RANGE: return FileProblem::NameTooLong;
    default: return FileProblem::WriteFailed;
    }
}

// Creating with CREATE_NEW reports a taken name as ERROR_FILE_EXISTS, while a move or rename
// reports ERROR_ALREADY_EXISTS.
bool IsNameTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

// An empty folder means the current one, and a separator is added only where it is missing:
// "C:\out" gives "C:\out\.quillet-", ten random characters and ".tmp".
std::u16string HiddenName(const std::u16string& folder) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char16_t alphabet[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    std::u16string name = folder;
    if (name.empty()) name = u".\\";
    if (name.back() != u'\\' && name.back() != u'/') name.push_back(u'\\');
    name += u".quillet-";
    // 36 counts the letters and digits, so the terminating null at index 36 is never picked.
    for (int i = 0; i < 10; ++i) name.push_back(alphabet[rng() % 36]);
    return name + u".tmp";
}

// Sets or clears the mark, which needs a handle opened with DELETE access, as Open asks for.
bool MarkForDeletion(HANDLE file, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{deleteOnClose};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Zero times in FILE_BASIC_INFO leave the file's times alone, so only the attributes change. Zero
// attributes would likewise change nothing, hence FILE_ATTRIBUTE_NORMAL to drop the hidden one.
bool SetPlainAttributes(HANDLE file) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Renames the open `file` to `target`; GetLastError says why not.
bool RenameOpenFile(HANDLE file, const std::wstring& target, bool replace) {
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    // The name follows the fixed fields in the same block. The structure already counts one
    // character of it, so a zero remains after the name; a 10-character target adds 20 bytes.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, target.data(), nameBytes);
    return ::SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != 0;
}

}  // namespace

// Outputs are marked for deletion when they are made (see above): a killed
// job leaves none.
void RemoveStaleOutputFiles(std::u16string_view) {}

// With no flags MoveFileExW neither replaces a file nor copies to another volume, so both cases
// come back as statuses of their own that the caller can act on.
PlaceResult RenameNoReplace(std::u16string_view from, std::u16string_view to) {
    if (from.empty() || to.empty()) return {PlaceStatus::Failed, FileProblem::WriteFailed};
    if (::MoveFileExW(win32::FileApiPath(from).c_str(), win32::FileApiPath(to).c_str(), 0)) return {PlaceStatus::Done};
    DWORD error = ::GetLastError();
    if (IsNameTaken(error)) return {PlaceStatus::NameTaken};
    if (error == ERROR_NOT_SAME_DEVICE) return {PlaceStatus::OtherFileSystem};
    return {PlaceStatus::Failed, WriteProblem(error)};
}

OutputFile::OutputFile(std::u16string folder) : folder_(std::move(folder)) {}

// hiddenPath_ is filled only when the deletion mark could not be set, so the delete by name is for
// that case alone. Closing comes first so that this object's own handle does not hold the file.
OutputFile::~OutputFile() {
    if (fd_ >= 0) ::_close(fd_);  // an unpublished file is marked for deletion
    if (!published_ && !hiddenPath_.empty()) ::DeleteFileW(win32::FileApiPath(FromUtf8(hiddenPath_)).c_str());
}

// `error` is a Win32 error code here.
bool OutputFile::Fail(int error) {
    // Nothing here resets failed_: after one failure every later write or publish is refused.
    failed_ = true;
    problem_ = WriteProblem(static_cast<DWORD>(error));
    return false;
}

bool OutputFile::Open() {
    if (fd_ >= 0) return true;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::u16string hidden;
    // Only a name collision is worth another random name; any other error would recur and ends the
    // loop at once.
    for (int attempt = 0; attempt < 20 && file == INVALID_HANDLE_VALUE; ++attempt) {
        hidden = HiddenName(folder_);
        // DELETE access is what later allows the mark and the rename through this handle. Leaving
        // out FILE_SHARE_WRITE keeps others from opening the output for writing.
        file = ::CreateFileW(win32::FileApiPath(hidden).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file == INVALID_HANDLE_VALUE && !IsNameTaken(::GetLastError())) break;
    }
    if (file == INVALID_HANDLE_VALUE) return Fail(static_cast<int>(::GetLastError()));
    // Where the mark cannot be set, the destructor removes the file by name.
    if (!MarkForDeletion(file, true)) hiddenPath_ = ToUtf8(hidden);
    fd_ = win32::DescriptorFor(file, _O_RDWR);
    return fd_ >= 0 || Fail(ERROR_GEN_FAILURE);
}

bool OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return false;
    return win32::WriteAll(HandleOf(fd_), bytes.data(), bytes.size()) || Fail(static_cast<int>(::GetLastError()));
}

// Appends the pieces in order, each from one source: its spill file if set, else its descriptor's
// range, else its bytes in memory. An empty list succeeds if the output is open and has not
// failed.
bool OutputFile::Write(const std::vector<FilePiece>& pieces, const CancelToken& cancel) {
    for (const FilePiece& piece : pieces) {
        if (fd_ < 0 || failed_) return false;
        if (cancel.IsCancelled()) return Fail(ERROR_CANCELLED);
        HANDLE out = HandleOf(fd_);
        bool ok = piece.spill      ? piece.spill->CopyTo(fd_, cancel)
                  : piece.fd >= 0 ? win32::CopyRange(HandleOf(piece.fd), piece.offset, piece.length, out, cancel)
                                  : win32::WriteAll(out, piece.bytes.data(), piece.bytes.size());
        // A copy stopped by cancellation need not have set a last error, so the token is asked
        // first.
        if (!ok) return Fail(cancel.IsCancelled() ? ERROR_CANCELLED : static_cast<int>(::GetLastError()));
    }
    return fd_ >= 0 && !failed_;
}

// Copies from the source's current position, not from its start, and moves that position to the
// end.
bool OutputFile::CopyFrom(int fd, const CancelToken& cancel) {
    if (fd_ < 0 || failed_) return false;
    HANDLE in = HandleOf(fd), out = HandleOf(fd_);
    std::vector<char> buffer(kChunk);
    for (;;) {
        if (cancel.IsCancelled()) return Fail(ERROR_CANCELLED);
        DWORD got = 0;
        if (!::ReadFile(in, buffer.data(), kChunk, &got, nullptr)) return Fail(static_cast<int>(::GetLastError()));
        // A successful read of zero bytes is the end of the file.
        if (got == 0) return true;
        if (!win32::WriteAll(out, buffer.data(), got)) return Fail(static_cast<int>(::GetLastError()));
    }
}

// A taken name does not set failed_, so the caller can try again with another path on the same
// open output.
PlaceResult OutputFile::PublishNoReplace(std::u16string_view path) {
    if (fd_ < 0 || failed_ || published_) return {PlaceStatus::Failed, problem_};
    if (path.empty()) return {PlaceStatus::Failed, FileProblem::WriteFailed};
    HANDLE file = HandleOf(fd_);
    // With the mark left on, the file would vanish under its new name when the handle closes.
    MarkForDeletion(file, false);
    if (!RenameOpenFile(file, win32::FileApiPath(path), false)) {
        // Taken before the mark is restored, since that call can overwrite the last error.
        DWORD error = ::GetLastError();
        if (hiddenPath_.empty()) MarkForDeletion(file, true);
        if (IsNameTaken(error)) return {PlaceStatus::NameTaken};
        problem_ = WriteProblem(error);
        return {PlaceStatus::Failed, problem_};
    }
    // The hidden attribute would otherwise follow the file to its new name. The result is not
    // checked: the file is already in place.
    SetPlainAttributes(file);
    published_ = true;
    return {PlaceStatus::Done};
}

// Unlike PublishNoReplace, a failed attempt here goes through Fail, so the output cannot be
// published afterwards.
bool OutputFile::PublishReplacing(std::u16string_view path) {
    if (fd_ < 0 || failed_ || published_) return false;
    if (path.empty() || path.back() == u'\\' || path.back() == u'/') return Fail(ERROR_DIRECTORY);
    HANDLE file = HandleOf(fd_);
    const std::wstring target = win32::FileApiPath(path);
    // Only something to lose is worth waiting for the disk.
    if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES && !::FlushFileBuffers(file))
        return Fail(static_cast<int>(::GetLastError()));
    // Cleared only after the flush, so that an output whose flush failed still carries its mark.
    MarkForDeletion(file, false);
    if (!RenameOpenFile(file, target, true)) {
        DWORD error = ::GetLastError();
        if (hiddenPath_.empty()) MarkForDeletion(file, true);
        return Fail(static_cast<int>(error));
    }
    SetPlainAttributes(file);
    published_ = true;
    return true;
}

}  // namespace quillet
