#pragma once
// File-system operations on the program's UTF-16 paths.
//
// Paths are converted to the platform's bytes only here (see utf.h). Sizes
// and offsets are 64-bit throughout, so files of 4 GiB and more work.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

std::string NativePath(std::u16string_view path);
std::u16string PathFromNative(std::string_view native);

enum class EntryType { None, File, Directory, Other };

// What the file system knows at `path` (symbolic links are followed), or None.
EntryType GetEntryType(std::u16string_view path);

// True when anything at all is at `path`, a dangling symbolic link included.
bool PathPresent(std::u16string_view path);

enum class ReadStatus { Ok, OpenFailed, EmptyFile, ReadFailed };

// Reads the whole file into `bytes`. An empty file gives EmptyFile.
// `maxSize` refuses larger files with ReadFailed before allocating.
ReadStatus ReadWholeFile(std::u16string_view path, std::string& bytes,
                         std::uint64_t maxSize = UINT64_MAX);

// Creates a new file (never an existing one, never through a symbolic link),
// with mode 0644 minus the umask, and writes every byte. On any failure the
// partly written file is removed again.
bool WriteNewFile(std::u16string_view path, std::string_view bytes);

// Writes the bytes to a fresh temporary file in the target's folder and renames
// it onto `path`, replacing what is there. On failure nothing at `path` has
// changed and no temporary file remains. The data are flushed to the disk
// before the rename when a file is being replaced, so that a crash cannot
// trade a good old file for an incomplete new one.
bool WriteFileReplacing(std::u16string_view path, std::string_view bytes);
// One part of a file given in pieces: bytes in memory, or the whole contents
// of a spill file.
class SpillFile;
struct FilePiece {
    std::string_view bytes;
    const SpillFile* spill = nullptr;
};
// The same for a file given in pieces (written one after the other), so that
// a large file need not first be gathered into one buffer.
bool WriteFileReplacing(std::u16string_view path, const std::vector<FilePiece>& pieces);

// Moves a file without ever replacing an existing target; works across file
// systems by copying (then removing the source).
bool MoveFileNoReplace(std::u16string_view from, std::u16string_view to);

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

// The user's temporary folder ($TMPDIR or /tmp), ending with a separator.
std::u16string TempFolderPath();

// Creates a private folder (mode 0700) named prefix + random suffix inside
// `parent`; returns its path with a trailing separator, or empty on failure.
std::u16string MakePrivateFolder(std::u16string_view parent, std::u16string_view prefix);

}  // namespace quillet
