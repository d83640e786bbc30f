#pragma once
// The one read (and the one look at a file's state) each system provides
// beneath the file code both builds share
// (files_common.cpp, mapped_file.cpp): POSIX in files.cpp, Win32 in
// win32/files.cpp.
#include <cstddef>
#include <cstdint>

namespace quillet {

// Reads exactly `size` bytes of the open file `fd` (an InputFile's
// descriptor) from `offset` into `data`, without moving the file's own
// offset; false when the file ends first or a read fails.
bool ReadExactlyAt(int fd, std::int64_t offset, char* data, std::size_t size);

struct FileStamp;
// The size and change times of the open file `fd`; false when the system
// does not tell them.
bool ReadFileStamp(int fd, FileStamp& stamp);

}  // namespace quillet
