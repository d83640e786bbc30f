#pragma once
// An anonymous scratch file that a large output is set aside in while it is
// being built, so that the output's size does not stay in memory. The file
// has no name: the system removes it when it is closed, whatever happens.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cancel_token.h"
#include "platform/files.h"

namespace quillet {

class SpillFile {
public:
    SpillFile() = default;
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Creates the file in `folder`; the output's own folder keeps the final
    // copy on one file system. False when no file can be made there.
    bool Open(std::u16string_view folder);
    bool IsOpen() const { return fd_ >= 0; }

    // Appends at the end. After a failed write the file is Failed for good.
    bool Append(std::string_view bytes);
    // Appends `length` bytes of the open file `fd` from `offset` on, copied
    // in the kernel where it can be.
    bool AppendRange(int fd, std::int64_t offset, std::int64_t length);
    bool Failed() const { return failed_; }
    // Why it failed ("磁盘已满" …), when the system said.
    FileProblem Problem() const { return problem_; }
    std::int64_t Size() const { return size_; }

    // Copies the whole contents to the current end of the file open as `fd`,
    // in slices so that a set `cancel` stops it (with false) within one.
    bool CopyTo(int fd, const CancelToken& cancel = NeverCancelled()) const;
    // Appends the whole contents to `out`.
    bool ReadAll(std::string& out) const;
    // Appends `length` bytes from `offset` on to `out`.
    bool ReadRange(std::int64_t offset, std::int64_t length, std::string& out) const;
    // The open file, for copying ranges of it elsewhere.
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
    bool failed_ = false;
    FileProblem problem_ = FileProblem::None;
    std::int64_t size_ = 0;
};

}  // namespace quillet
