// The parts of platform/files.h that are the same on every system, on top of
// each system's own calls (files.cpp, win32/files.cpp).
#include <exception>
#include <utility>

#include "platform/files.h"
#include "platform/positional_read.h"

namespace quillet {

// Closes a descriptor still held; after a move or Release fd_ is -1, so the new owner's descriptor
// is left alone.
InputFile::~InputFile() { Close(); }

// Only the descriptor is exchanged for -1, so exactly one of the two objects closes it; the source
// keeps its old size and problem.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      problem_(other.problem_),
      size_(other.size_),
      stamp_(other.stamp_),
      stamped_(other.stamped_),
      path_(std::move(other.path_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        problem_ = other.problem_;
        size_ = other.size_;
        stamp_ = other.stamp_;
        stamped_ = other.stamped_;
        path_ = std::move(other.path_);
    }
    return *this;
}

bool InputFile::Changed() const {
    // Comes first, so a file without a stamp reports no change even once it is closed.
    if (!stamped_) return false;
    FileStamp now;
    return fd_ < 0 || !ReadFileStamp(fd_, now) || now != stamp_;
}

bool InputFile::ReadAt(std::uint64_t offset, std::uint64_t length, std::string& out) const {
    out.clear();
    // The range checks must precede the casts: an offset above INT64_MAX would otherwise turn
    // negative. As out starts empty here, a failed read leaves it empty.
    return fd_ >= 0 && offset <= INT64_MAX && length <= INT64_MAX &&
           ReadFileRange(fd_, static_cast<std::int64_t>(offset), static_cast<std::int64_t>(length), out);
}

bool ReadFileRange(int fd, std::int64_t offset, std::int64_t length, std::string& out) {
    if (offset < 0 || length < 0) return false;
    const std::size_t start = out.size();
    try {
        // With 10 bytes in out and a length of 4, the read fills bytes 10 to 13, and a failure
        // cuts out back to 10. If resize itself throws, out is unchanged.
        out.resize(start + static_cast<std::size_t>(length));
    } catch (const std::exception&) {
        return false;
    }
    if (!ReadExactlyAt(fd, offset, out.data() + start, static_cast<std::size_t>(length))) {
        out.resize(start);
        return false;
    }
    return true;
}

ReadResult ReadWholeFile(std::u16string_view path, std::string& bytes, std::uint64_t maxSize) {
    bytes.clear();
    InputFile file = InputFile::Open(path);
    if (!file.IsOpen()) return {ReadStatus::OpenFailed, file.Problem()};
    const std::uint64_t size = file.Size();
    if (size == 0) return {ReadStatus::EmptyFile};
    if (size > maxSize) return {ReadStatus::ReadFailed};
    try {
        // An allocation that fails becomes ReadFailed without a problem, instead of an exception
        // for the caller.
        bytes.resize(size);
    } catch (const std::exception&) {
        bytes.clear();
        return {ReadStatus::ReadFailed};
    }
    if (!ReadExactlyAt(file.Fd(), 0, bytes.data(), size)) {
        // A file that shrank while being read, or an input/output error.
        bytes.clear();
        return {ReadStatus::ReadFailed, FileProblem::Unreadable};
    }
    return {ReadStatus::Ok};
}

bool WriteFileReplacing(std::u16string_view path, std::string_view bytes) {
    // Naming the vector type selects the overload for pieces; the single piece keeps a null spill
    // and fd -1.
    return WriteFileReplacing(path, std::vector<FilePiece>{FilePiece{bytes}});
}

}  // namespace quillet
