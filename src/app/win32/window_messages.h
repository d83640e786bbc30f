#pragma once
// The private messages of the main window. In each, wParam is 0 and lParam
// points to a heap object whose ownership passes to the window, which frees
// it; a sender whose post fails frees the object itself.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet::win32 {

// lParam: std::u16string*, one progress line.
inline constexpr UINT WM_APP_PROGRESS = WM_APP + 1;
// lParam: JobOutcome*, what the job ended with.
inline constexpr UINT WM_APP_JOB_DONE = WM_APP + 2;
// lParam: std::vector<std::u16string>*, the dropped paths in the shell's order.
inline constexpr UINT WM_APP_FILES_DROPPED = WM_APP + 3;

// The 关于 entry of the window's system menu (WM_SYSCOMMAND). System menu
// commands are below 0xF000, and their low four bits belong to the system.
inline constexpr UINT kAboutSystemCommand = 0x0010;

// Posts `message` with `payload` to `window`; the window owns the payload
// once the post succeeds. False (the payload deleted) when it fails.
template <typename Payload>
bool PostOwned(HWND window, UINT message, Payload* payload) {
    if (window && ::IsWindow(window) && ::PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(payload)))
        return true;
    delete payload;
    return false;
}

// Takes over the payload of a received message; null stays null.
template <typename Payload>
std::unique_ptr<Payload> TakeOwned(LPARAM lParam) {
    return std::unique_ptr<Payload>(reinterpret_cast<Payload*>(lParam));
}

}  // namespace quillet::win32
