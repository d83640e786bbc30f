#pragma once
// An output file that gets its name only once it is complete.
//
// The file is made in the folder it will be published in, without a name
// (O_TMPFILE), or under a hidden temporary name (".quillet-XXXXXXXXXX.tmp")
// where the file system has no unnamed files (FUSE, exFAT and vfat sticks,
// network shares). Nothing appears under a real name before the last byte is
// written; an unnamed file that is never published vanishes even when the
// program is killed. A hidden one stays then, but the file holds a lock
// (flock) for as long as it is open, which the system drops however its
// writer ends: RemoveStaleOutputFiles clears those whose lock can be taken. Publishing either takes a free name without replacing
// anything (a name that appears meanwhile is reported as taken, so the caller
// can try the next one), or replaces the file at an explicit path, keeping
// that file's permissions.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cancel_token.h"
#include "platform/files.h"

namespace quillet {

enum class PlaceStatus {
    Done,
    NameTaken,        // something is at the name already; nothing changed
    OtherFileSystem,  // a rename cannot cross file systems (RenameNoReplace only)
    Failed,           // the problem says why
};

struct PlaceResult {
    PlaceStatus status = PlaceStatus::Failed;
    FileProblem problem = FileProblem::None;
};

// Renames `from` to `to` unless something is at `to` already.
PlaceResult RenameNoReplace(std::u16string_view from, std::u16string_view to);

// Removes the hidden temporary outputs in `folder` whose writer is gone: ours
// only (the name an OutputFile gives, a regular file of this user), whose
// lock can be taken and which have not changed for a minute (a writer on
// another computer of a network share holds a lock this one may not see, but
// its file grows). Windows marks such files for deletion when they are made,
// so nothing is left there to remove.
void RemoveStaleOutputFiles(std::u16string_view folder);

class OutputFile {
public:
    // Nothing is created until Open.
    explicit OutputFile(std::u16string folder);
    ~OutputFile();  // an unpublished file is discarded
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The folder the file is made and published in.
    const std::u16string& Folder() const { return folder_; }

    // Makes the file, empty, with the usual mode under the umask. False
    // (with Problem set) when the folder does not take it.
    bool Open();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Appends bytes, the pieces in order, or another file's contents from its
    // current offset. A set `cancel` stops a long write; after any failure the
    // file cannot be published.
    bool Write(std::string_view bytes);
    bool Write(const std::vector<FilePiece>& pieces, const CancelToken& cancel);
    bool CopyFrom(int fd, const CancelToken& cancel);

    // Why the last operation failed.
    FileProblem Problem() const { return problem_; }

    // Gives the finished file the name `path` (in Folder()) unless something
    // is there already: Done, NameTaken or Failed.
    PlaceResult PublishNoReplace(std::u16string_view path);
    // Gives it the name `path`, replacing what is there (a file keeps its
    // mode); the data reach the disk before an existing file is replaced.
    bool PublishReplacing(std::u16string_view path);
    bool Published() const { return published_; }

private:
    bool Fail(int error);
    bool LinkUnnamed(const std::string& target);
    bool OpenHidden(const std::string& folder);

    std::u16string folder_;
    int fd_ = -1;
    std::string hiddenPath_;  // the temporary name, when the file has one
    bool failed_ = false;
    bool published_ = false;
    FileProblem problem_ = FileProblem::None;
};

}  // namespace quillet
