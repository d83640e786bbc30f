/*
 * Reads the elevation flag from the process's own token, and closes the token handle whether or
 * not that query succeeded.
 */
#include "app/win32/elevation.h"

#include <windows.h>

namespace quillet::win32 {

bool ProcessIsElevated() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool asked = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
    ::CloseHandle(token);
    return asked && elevation.TokenIsElevated != 0;
}

}  // namespace quillet::win32
