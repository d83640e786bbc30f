// MappedFile on every system, over the mapping calls of file_mapping.h.
#include "platform/mapped_file.h"

#include "platform/file_mapping.h"

namespace quillet {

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
    // The SIZE_MAX test matters where size_t is 32 bits: the casts below would cut a larger size
    // short.
    if (size >= kMapFromBytes && size <= SIZE_MAX) {
        if (void* view = MapReadOnly(input.Fd(), static_cast<std::size_t>(size))) {
            file->mapping_ = view;
            file->mappedSize_ = static_cast<std::size_t>(size);
            file->bytes_ = std::string_view(static_cast<const char*>(view), file->mappedSize_);
        }
    }
    // Reached by small files and by failed mappings alike, so a mapping that fails is not an error
    // by itself.
    if (!file->mapping_) {
        if (!ReadFileRange(input.Fd(), 0, static_cast<std::int64_t>(size), file->read_)) {
            // A file that ended before its size changed under the read.
            const bool changed = input.Changed();
            status = changed ? Status::Changed : Status::ReadFailed;
            problem = changed ? FileProblem::ChangedWhileRead : FileProblem::Unreadable;
            return nullptr;
        }
        // The view points into the object's own string, so read_ must not be modified from here
        // on.
        file->bytes_ = file->read_;
    }
    // Moved only now, because the steps above still use the descriptor and Changed().
    file->file_ = std::make_shared<const InputFile>(std::move(input));
    status = Status::Ok;
    return file;
}

MappedFile::Status MappedFile::Check() const {
    // Tested first, so a failed mapped read counts as a read error only when the file looks
    // unchanged.
    if (file_->Changed()) return Status::Changed;
    return mapping_ && MappedReadFailed(mapping_) ? Status::ReadFailed : Status::Ok;
}

MappedFile::~MappedFile() {
    if (mapping_) UnmapReadOnly(mapping_, mappedSize_);
}

}  // namespace quillet
