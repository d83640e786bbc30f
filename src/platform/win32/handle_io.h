#pragma once
// Reads and writes on Win32 handles, shared by the Windows file code. The
// descriptors of the platform interface are C runtime descriptors; HandleOf
// gives the handle beneath. Reads and writes at an offset name it in the
// call and leave the handle's own position where it was.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/cancel_token.h"

namespace quillet::win32 {

HANDLE HandleOf(int fd);
// A C runtime descriptor that owns `handle`, or -1 (and the handle closed).
int DescriptorFor(HANDLE handle, int flags);

// Every byte at the current position; GetLastError says why not.
bool WriteAll(HANDLE file, const char* data, std::size_t size);
// Every byte at `offset`.
bool WriteAt(HANDLE file, std::int64_t offset, const char* data, std::size_t size);
// Exactly `size` bytes from `offset`; false when the file ends first.
bool ReadAt(HANDLE file, std::int64_t offset, char* data, std::size_t size);
// `length` bytes of `in` from `offset` onto `out`'s current position, in
// slices between which `cancel` is looked at.
bool CopyRange(HANDLE in, std::int64_t offset, std::int64_t length, HANDLE out, const CancelToken& cancel);

}  // namespace quillet::win32
