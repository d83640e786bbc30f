#pragma once
// The few POSIX calls that tests use for set-up, in their Windows form, so
// that the same test sources build for Windows. Included before every test
// source of the Windows build.
#include <direct.h>
#include <io.h>
#include <stdlib.h>

#include <cstring>
#include <string>

// Windows finds the temporary folder through TMP: a test that points TMPDIR
// somewhere points TMP there too.
inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    if (std::strcmp(name, "TMPDIR") == 0) _putenv_s("TMP", value);
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) {
    if (std::strcmp(name, "TMPDIR") == 0) _putenv_s("TMP", "");
    return _putenv_s(name, "");
}

// Windows folders have no mode bits; the folder gets the access rules of
// the folder it is made in.
inline int mkdir(const char* path, int /*mode*/) { return _mkdir(path); }

inline char* mkdtemp(char* pattern) {
    if (_mktemp_s(pattern, std::strlen(pattern) + 1) != 0 || _mkdir(pattern) != 0) return nullptr;
    return pattern;
}
