#pragma once
// The mapping calls each system provides beneath MappedFile (mapped_file.cpp,
// shared by both builds): mmap in file_mapping.cpp, file mapping objects in
// win32/file_mapping.cpp.
#include <cstddef>

namespace quillet {

// A read-only view of the first `size` bytes of the open file `fd`, or
// nullptr when the file cannot be mapped.
void* MapReadOnly(int fd, std::size_t size);
// Gives back a view that MapReadOnly made for `size` bytes.
void UnmapReadOnly(void* view, std::size_t size);

}  // namespace quillet
