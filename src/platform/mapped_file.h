#pragma once
// An input file mapped into memory for reading: its bytes are paged in as
// they are read, so only what is looked at occupies memory, whatever the
// file's size. The file stays open as long as the mapping or any holder of
// its descriptor (Descriptor()) lives, so that parts of it can be copied to
// an output by file range later.
//
// Small files, and files that cannot be mapped, are read into memory
// instead: unmapping costs every thread of the process a pause, which for
// small files outweighs the reading. A file that another program changes
// while it is read may give bytes that are not its own (past a new end of a
// mapped file, zero bytes: see file_mapping.h); Check() tells, so that what
// was made from them can be thrown away.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace quillet {

class MappedFile {
public:
    // Changed: the file was shortened or written to while it was read.
    enum class Status { Ok, OpenFailed, EmptyFile, ReadFailed, Changed };
    // Files at least this large are mapped.
    static constexpr std::uint64_t kMapFromBytes = std::uint64_t{1} << 20;

    // Opens the file as an InputFile (never blocking, regular files only)
    // and maps it.
    static std::unique_ptr<MappedFile> Open(std::u16string_view path, Status& status, FileProblem& problem);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view Bytes() const { return bytes_; }
    // Whether the bytes read so far are the file's as it is now: Ok, Changed
    // (another program changed the file since it was opened), or ReadFailed
    // (a mapped read failed and the file looks unchanged: a read error).
    Status Check() const;
    // The open file, shared with whoever still needs to copy from it.
    const std::shared_ptr<const InputFile>& Descriptor() const { return file_; }

private:
    MappedFile() = default;

    std::shared_ptr<const InputFile> file_;
    void* mapping_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::string read_;  // the bytes, when the file could not be mapped
    std::string_view bytes_;
};

// How many input files a merge may keep open at once to copy from them
// later: a quarter of the process's limit on open files, from 16 to 256.
std::size_t InputFilesToKeepOpen();

}  // namespace quillet
