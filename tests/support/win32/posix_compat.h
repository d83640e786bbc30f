#pragma once
// The few POSIX calls that tests use for set-up, in their Windows form, so
// that the same test sources build for Windows. Included before every test
// source of the Windows build.
#include <direct.h>
#include <io.h>
#include <stdlib.h>

#include <cstring>
#include <string>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// Windows folders have no mode bits; the folder gets the access rules of
// the folder it is made in.
inline int mkdir(const char* path, int /*mode*/) { return _mkdir(path); }

inline char* mkdtemp(char* pattern) {
    if (_mktemp_s(pattern, std::strlen(pattern) + 1) != 0 || _mkdir(pattern) != 0) return nullptr;
    return pattern;
}
