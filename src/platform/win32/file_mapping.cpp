// The Win32 side of MappedFile: a read-only view of a file mapping over the
// input's handle (while the view exists, Windows refuses to shorten the file,
// so the bytes stay readable to the end), and the C runtime's limit on open
// descriptors.
#include "platform/file_mapping.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/mapped_file.h"
#include "platform/win32/handle_io.h"

namespace quillet {

void* MapReadOnly(int fd, std::size_t size) {
    HANDLE mapping = ::CreateFileMappingW(win32::HandleOf(fd), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) return nullptr;
    // The view keeps the mapping alive; the mapping handle itself can go.
    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
    ::CloseHandle(mapping);
    return view;
}

bool MappedReadFailed(const void*) { return false; }

void UnmapReadOnly(void* view, std::size_t) { ::UnmapViewOfFile(view); }

std::size_t InputFilesToKeepOpen() {
    // Inputs are C runtime descriptors, of which a process has _getmaxstdio().
    const int open = ::_getmaxstdio();
    return std::clamp<std::size_t>(open > 0 ? static_cast<std::size_t>(open) / 4 : 128, 16, 256);
}

}  // namespace quillet
