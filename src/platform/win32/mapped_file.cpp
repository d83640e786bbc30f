// MappedFile (platform/mapped_file.h) on Win32: a read-only view of a file
// mapping over the input's handle. While the view exists, Windows refuses to
// shorten the file, so the bytes stay readable to the end.
#include "platform/mapped_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/win32/handle_io.h"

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
    HANDLE handle = win32::HandleOf(input.Fd());
    if (size >= kMapFromBytes && size <= SIZE_MAX) {
        // The view keeps the mapping alive; the mapping handle itself can go.
        if (HANDLE mapping = ::CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
            void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
            ::CloseHandle(mapping);
            if (view) {
                file->mapping_ = view;
                file->mappedSize_ = static_cast<std::size_t>(size);
                file->bytes_ = std::string_view(static_cast<const char*>(view), file->mappedSize_);
            }
        }
    }
    if (!file->mapping_) {
        if (!ReadFileRange(input.Fd(), 0, static_cast<std::int64_t>(size), file->read_)) {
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
    // Inputs are C runtime descriptors, of which a process has _getmaxstdio().
    const int open = ::_getmaxstdio();
    return std::clamp<std::size_t>(open > 0 ? static_cast<std::size_t>(open) / 4 : 128, 16, 256);
}

MappedFile::~MappedFile() {
    if (mapping_) ::UnmapViewOfFile(mapping_);
}

}  // namespace quillet
