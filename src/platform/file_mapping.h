#pragma once
// The mapping calls each system provides beneath MappedFile (mapped_file.cpp,
// shared by both builds): mmap in file_mapping.cpp, file mapping objects in
// win32/file_mapping.cpp.
#include <cstddef>

namespace quillet {

// A read-only view of the first `size` bytes of the open file `fd`, or
// nullptr when the file cannot be mapped.
//
// Reading a view never ends the process: where a file that another program
// shortens makes the pages past its new end unreadable (POSIX systems stop
// the reader with SIGBUS), such a page reads as zero bytes from then on and
// MappedReadFailed says so. Windows refuses to shorten a mapped file.
void* MapReadOnly(int fd, std::size_t size);
// True once a read of the view found its bytes gone (see MapReadOnly).
bool MappedReadFailed(const void* view);
// Gives back a view that MapReadOnly made for `size` bytes.
void UnmapReadOnly(void* view, std::size_t size);

}  // namespace quillet
