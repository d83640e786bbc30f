#pragma once
// File-system operations on the program's UTF-16 paths.
//
// Paths are converted to the platform's bytes only here (see utf.h). Sizes
// and offsets are 64-bit throughout, so files of 4 GiB and more work.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cancel_token.h"

namespace quillet {

std::string NativePath(std::u16string_view path);
std::u16string PathFromNative(std::string_view native);

enum class EntryType { None, File, Directory, Other };

// What the file system knows at `path` (symbolic links are followed), or None.
EntryType GetEntryType(std::u16string_view path);

// The size of the regular file at `path` (symbolic links are followed); 0
// when there is none. Any path works, one that is no valid text included.
std::uint64_t RegularFileSize(std::u16string_view path);

// When the file at `path` (symbolic links followed) was last modified, in
// the system's own units (later is larger); none when that cannot be read.
std::optional<std::int64_t> FileModifiedTime(std::u16string_view path);

// True when anything at all is at `path`, a dangling symbolic link included.
bool PathPresent(std::u16string_view path);

// True when both paths lead (through symbolic links) to one existing file:
// the same device and inode.
bool IsSameFile(std::u16string_view a, std::u16string_view b);

// Why a file could not be read or written, so that a failure text can say so.
enum class FileProblem {
    None,
    Missing,           // nothing at the path
    DanglingLink,      // a symbolic link whose target is missing
    LinkLoop,          // symbolic links that never end in a file
    NoReadPermission,
    NotRegular,        // a folder, FIFO, socket or device
    Unreadable,        // an input/output error while reading
    DiskFull,          // no space left, or the quota is used up
    NoWritePermission,
    ReadOnly,          // a read-only file system
    NameTooLong,
    WriteFailed,       // any other failure to write
    ChangedWhileRead,  // an input was shortened or written to while it was being read
};

// The reason in the user's words ("无法读取文件：没有读取权限", "磁盘已满" …);
// empty for None and for a failure with nothing more to say.
std::u16string FileProblemText(FileProblem problem);

// `text` with the reason after it in brackets ("无法解码图片（不是普通文件）"),
// or `text` alone when there is no reason to give. The failure texts stay at
// the front, so whatever matches them still does.
std::u16string WithFileProblem(std::u16string text, FileProblem problem);

// The problem an errno value stands for.
FileProblem FileProblemFromErrno(int error, bool writing);

// What tells whether a file changed since it was looked at: its size and
// the times of its last change (contents, and contents or attributes).
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds, or the system's own units
    std::int64_t changed = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// An input file opened for reading: without blocking (a FIFO cannot stall
// the open), with symbolic links followed, and only when it is a regular
// file. Every route that reads an input opens it through here. Once open,
// reads block again as usual.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    static InputFile Open(std::u16string_view path);

    bool IsOpen() const { return fd_ >= 0; }
    // Why Open failed; None when the file is open.
    FileProblem Problem() const { return problem_; }
    int Fd() const { return fd_; }
    std::uint64_t Size() const { return size_; }
    // The path it was opened with.
    const std::u16string& Path() const { return path_; }
    // True when the file is no longer as it was when it was opened: another
    // program shortened, extended or wrote to it (or its state cannot be
    // read any more). False where the system told no state at the open.
    bool Changed() const;
    // Reads `length` bytes from `offset` into `out` (replacing its contents);
    // false when the file ends before them or cannot be read.
    bool ReadAt(std::uint64_t offset, std::uint64_t length, std::string& out) const;
    void Close();
    // Hands the descriptor over to the caller, who closes it.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
    FileProblem problem_ = FileProblem::None;
    std::uint64_t size_ = 0;
    FileStamp stamp_;  // as the file was when it was opened
    bool stamped_ = false;  // whether the system told the stamp then
    std::u16string path_;
};

// Appends `length` bytes of the open file `fd` (an InputFile's descriptor)
// from `offset` on to `out`, without moving the file's own offset, so that
// several threads may read one file at once. False, with `out` as it was,
// when the file ends first or a read fails.
bool ReadFileRange(int fd, std::int64_t offset, std::int64_t length, std::string& out);

enum class ReadStatus { Ok, OpenFailed, EmptyFile, ReadFailed };

// A read's status with its reason. Converts to the status, so callers that
// need only that compare or switch on it directly.
struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    FileProblem problem = FileProblem::None;
    operator ReadStatus() const { return status; }
};

// Reads the whole file (opened as an InputFile) into `bytes`. An empty file
// gives EmptyFile. `maxSize` refuses larger files with ReadFailed before
// allocating.
ReadResult ReadWholeFile(std::u16string_view path, std::string& bytes,
                         std::uint64_t maxSize = UINT64_MAX);

// Creates a new file (never an existing one, never through a symbolic link),
// with the usual mode (0666 under the umask), and writes every byte. On any failure the
// partly written file is removed again.
bool WriteNewFile(std::u16string_view path, std::string_view bytes);

// Writes the bytes to an unnamed file in the target's folder (an OutputFile)
// and puts it at `path`, replacing what is there; a replaced file keeps its
// mode. On failure nothing at `path` has changed and no temporary file
// remains. The data are flushed to the disk before a file is replaced, so
// that a crash cannot trade a good old file for an incomplete new one.
bool WriteFileReplacing(std::u16string_view path, std::string_view bytes);
// One part of a file given in pieces: bytes in memory, the whole contents
// of a spill file, or `length` bytes from `offset` of another open file `fd`.
class SpillFile;
struct FilePiece {
    std::string_view bytes;
    const SpillFile* spill = nullptr;
    int fd = -1;
    std::int64_t offset = 0;
    std::int64_t length = 0;
};
// The same for a file given in pieces (written one after the other), so that
// a large file need not first be gathered into one buffer. Once `cancel` is
// set the write stops and nothing is left.
bool WriteFileReplacing(std::u16string_view path, const std::vector<FilePiece>& pieces,
                        const CancelToken& cancel = NeverCancelled());

// Moves a file without ever replacing an existing target. Across file
// systems the copy is made in an unnamed file beside the target and named
// only once complete (then the source is removed); a set `cancel` stops the
// copy with nothing left behind.
bool MoveFileNoReplace(std::u16string_view from, std::u16string_view to,
                       const CancelToken& cancel = NeverCancelled());

// Gives a file the mode a newly created file gets: 0666 under the umask.
bool ResetToUsualMode(std::u16string_view path);

bool RemoveFile(std::u16string_view path);
// Removes a folder that is empty.
bool RemoveEmptyFolder(std::u16string_view path);
// Removes a folder with everything in it, without following symbolic links.
bool RemoveTree(std::u16string_view path);

struct FolderEntry {
    std::u16string name;
    EntryType type = EntryType::None;  // with symbolic links followed
};
// The entries directly inside `folder` (without . and ..), in the order the
// file system gives them; empty when the folder cannot be read.
std::vector<FolderEntry> ListFolder(std::u16string_view folder);

// True when the file system of `folder` has (next to) no space left for us:
// less than 1 MiB available.
bool FileSystemIsFull(std::u16string_view folder);

// The longest file name that the file system of `folder` takes, in the
// units of FileNameLength; 255 when it does not say.
std::size_t FileNameLimit(std::u16string_view folder);
// The length of a file name as file systems count it: bytes of its native
// form on Linux, UTF-16 code units on Windows.
std::size_t FileNameLength(std::u16string_view name);

// Seconds since the folder at `path` last changed, when it is a folder
// (not a symbolic link) that belongs to us; -1 otherwise. `path` names the
// entry itself: no trailing separator.
std::int64_t OwnFolderAge(std::u16string_view path);

// The user's temporary folder ($TMPDIR or /tmp; GetTempPathW on Windows),
// ending with a separator.
std::u16string TempFolderPath();

// Creates a private folder (mode 0700) named prefix + random suffix inside
// `parent`; returns its path with a trailing separator, or empty on failure.
// On Windows the suffix is the process id and the tick count ("%lu_%llu"),
// and the folder is private by the access rules of the folder it is made in.
std::u16string MakePrivateFolder(std::u16string_view parent, std::u16string_view prefix);

}  // namespace quillet
