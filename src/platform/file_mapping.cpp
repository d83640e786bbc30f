// The POSIX side of MappedFile: mmap under the mapping guard, and the
// process's limit on open files.
#include "platform/file_mapping.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>

#include "platform/mapped_file.h"
#include "platform/mapping_guard.h"

namespace quillet {

void* MapReadOnly(int fd, std::size_t size) {
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED) return nullptr;
    // An unguarded view could end the process: then the file is read instead.
    if (!mapping_guard::Guard(mapping, size)) {
        ::munmap(mapping, size);
        return nullptr;
    }
    return mapping;
}

bool MappedReadFailed(const void* view) { return mapping_guard::Failed(view); }

void UnmapReadOnly(void* view, std::size_t size) {
    mapping_guard::Release(view);
    ::munmap(view, size);
}

std::size_t InputFilesToKeepOpen() {
    rlimit limit{};
    std::size_t open = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        open = static_cast<std::size_t>(limit.rlim_cur);
    return std::clamp<std::size_t>(open / 4, 16, 256);
}

}  // namespace quillet
