// A document that never finishes: preloaded into the office helper, this
// makes its open() of a file whose path contains $QUILLET_TEST_HANG_ON block
// for good, as a helper stuck on a document does. It first creates the file
// $QUILLET_TEST_HANG_MARK, so a test can wait for the moment the hang begins.
// Only the office helper hangs; every other process that loads it (the
// command-line tool, LibreOffice's own converter) opens files as usual.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static int InHelper(void) { return strcmp(program_invocation_short_name, "quillet-office") == 0; }

static void HangIfMarked(const char* path) {
    const char* marker = getenv("QUILLET_TEST_HANG_ON");
    if (!path || !marker || !*marker || !InHelper() || !strstr(path, marker)) return;
    const char* mark = getenv("QUILLET_TEST_HANG_MARK");
    if (mark && *mark) {
        int saved = errno;
        int fd = (int)syscall(SYS_openat, AT_FDCWD, mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
        errno = saved;
    }
    for (;;) pause();
}

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenAtFn)(int, const char*, int, ...);

static mode_t ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

#define DEFINE_OPEN(name)                                            \
    int name(const char* path, int flags, ...) {                     \
        va_list args;                                                \
        va_start(args, flags);                                       \
        mode_t mode = ModeOf(flags, args);                           \
        va_end(args);                                                \
        HangIfMarked(path);                                          \
        static OpenFn next;                                          \
        if (!next) next = (OpenFn)dlsym(RTLD_NEXT, #name);           \
        return next(path, flags, mode);                              \
    }

#define DEFINE_OPENAT(name)                                          \
    int name(int dir, const char* path, int flags, ...) {            \
        va_list args;                                                \
        va_start(args, flags);                                       \
        mode_t mode = ModeOf(flags, args);                           \
        va_end(args);                                                \
        HangIfMarked(path);                                          \
        static OpenAtFn next;                                        \
        if (!next) next = (OpenAtFn)dlsym(RTLD_NEXT, #name);         \
        return next(dir, path, flags, mode);                         \
    }

DEFINE_OPEN(open)
DEFINE_OPEN(open64)
DEFINE_OPENAT(openat)
DEFINE_OPENAT(openat64)
