#pragma once
// Whether a Windows test runs under Wine, for the few system behaviours that
// Wine does not have (each such test says which, and skips that part).
#include <windows.h>

namespace quillet::test {

inline bool UnderWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace quillet::test
