#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillet {
namespace {

// Reads the whole file at `fd` into `bytes`; false when it ends early or a
// read fails.
bool ReadAllAt(int fd, std::uint64_t size, std::string& bytes) {
    try {
        bytes.resize(size);
    } catch (const std::exception&) {
        return false;
    }
    std::uint64_t done = 0;
    while (done < size) {
        const std::size_t chunk = size - done > (1u << 30) ? (1u << 30) : static_cast<std::size_t>(size - done);
        const ssize_t n = ::pread(fd, bytes.data() + done, chunk, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(std::u16string_view path, Status& status, FileProblem& problem) {
    problem = FileProblem::None;
    InputFile input = InputFile::Open(path);
    if (!input.IsOpen()) {
        status = Status::OpenFailed;
        problem = input.Problem();
        return nullptr;
    }
    const std::uint64_t size = input.Size();
    if (size == 0) {
        status = Status::EmptyFile;
        return nullptr;
    }
    std::unique_ptr<MappedFile> file(new MappedFile);
    if (size >= kMapFromBytes && size <= SIZE_MAX) {
        void* mapping = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, input.Fd(), 0);
        if (mapping != MAP_FAILED) {
            file->mapping_ = mapping;
            file->mappedSize_ = static_cast<std::size_t>(size);
            file->bytes_ = std::string_view(static_cast<const char*>(mapping), file->mappedSize_);
        }
    }
    if (!file->mapping_) {
        if (!ReadAllAt(input.Fd(), size, file->read_)) {
            status = Status::ReadFailed;
            problem = FileProblem::Unreadable;
            return nullptr;
        }
        file->bytes_ = file->read_;
    }
    file->file_ = std::make_shared<const InputFile>(std::move(input));
    status = Status::Ok;
    return file;
}

std::size_t InputFilesToKeepOpen() {
    rlimit limit{};
    std::size_t open = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        open = static_cast<std::size_t>(limit.rlim_cur);
    return std::clamp<std::size_t>(open / 4, 16, 256);
}

MappedFile::~MappedFile() {
    if (mapping_) ::munmap(mapping_, mappedSize_);
}

}  // namespace quillet
