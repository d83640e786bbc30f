#include "platform/win32/win32_path.h"

#include <windows.h>

namespace quillet::win32 {
namespace {

// Below this a path works without the prefix for every file function:
// CreateDirectoryW leaves room for an 8.3 name within MAX_PATH.
constexpr std::size_t kShortPathLimit = MAX_PATH - 12;

bool HasDevicePrefix(std::wstring_view path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
           path[3] == L'\\';
}

}  // namespace

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string FromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

std::wstring FileApiPath(std::u16string_view path) {
    std::wstring wide = Wide(path);
    if (wide.size() < kShortPathLimit || HasDevicePrefix(wide)) return wide;
    // The prefix turns off the system's own clean-up of the path (separators,
    // "." and ".."), so the path is made absolute first, which does that.
    DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return wide;
    std::wstring full(needed, L'\0');
    DWORD written = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return wide;
    full.resize(written);
    if (HasDevicePrefix(full)) return full;
    if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace quillet::win32
