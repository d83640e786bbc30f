#pragma once
// What a test reads from windows, its own or another process's: texts,
// classes, places, and the message boxes a process shows, which it answers.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/under_wine.h"

namespace quillet::test {

// Under Wine, windows need an X display (the tests run under xvfb-run).
inline bool NoDisplay() { return UnderWine() && ::GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0; }
inline constexpr const char* kNoDisplay = "no X display for Wine's windows: run the tests under xvfb-run";

// The window's text (WM_GETTEXT, which the system carries across processes).
inline std::u16string TextOf(HWND window) {
    wchar_t buffer[2048] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000,
                          &copied);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

inline std::u16string ClassOf(HWND window) {
    wchar_t buffer[256] = {};
    ::GetClassNameW(window, buffer, 256);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

inline std::u16string U16(const wchar_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }
inline std::wstring W(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// A child's rectangle in its parent's client coordinates.
inline RECT PlaceInParent(HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Row texts of a list box (LB_GETTEXT is carried across processes too).
inline std::vector<std::u16string> Rows(HWND listBox) {
    std::vector<std::u16string> rows;
    const LRESULT count = ::SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = ::SendMessageW(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring row(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        ::SendMessageW(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row.data()));
        rows.push_back(U16(row.c_str()));
    }
    return rows;
}

// Waits up to `timeout` for `done`, sleeping between the looks, or pumping
// the calling thread's messages when `pump` is given.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                    const std::function<void()>& pump = {}) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct SeenBox {
    std::u16string caption;
    std::u16string text;
};

// The message box (a visible dialog with the message text as control
// 0xFFFF) that a process shows, or null.
inline HWND FindMessageBox(DWORD processId) {
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner != s->processId || !::IsWindowVisible(window) || ClassOf(window) != u"#32770") return TRUE;
            if (!::GetDlgItem(window, 0xFFFF)) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline SeenBox ReadMessageBox(HWND box) { return {TextOf(box), TextOf(::GetDlgItem(box, 0xFFFF))}; }

// Answers a message box with its OK button.
inline void Dismiss(HWND box) { ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// Waits for the next message box of `processId`, reads it into `seen`,
// calls `seenBox` (before the box is answered) and dismisses it.
inline bool AnswerMessageBox(DWORD processId, std::chrono::milliseconds timeout,
                             const std::function<void(const SeenBox&)>& seenBox) {
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = FindMessageBox(processId)) != nullptr; }, timeout)) return false;
    seenBox(ReadMessageBox(box));
    Dismiss(box);
    WaitFor([&] { return !::IsWindow(box); }, std::chrono::seconds(120));
    return true;
}

// Answers every message box of this process from a thread of its own, for
// tests whose window shows modal boxes on the test's thread.
class ModalWatcher {
public:
    ModalWatcher() : thread_([this] { Watch(); }) {}
    ~ModalWatcher() {
        stop_ = true;
        thread_.join();
    }
    // The boxes seen so far, in order.
    std::vector<SeenBox> Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    void Watch() {
        while (!stop_) {
            AnswerMessageBox(::GetCurrentProcessId(), std::chrono::milliseconds(50), [this](const SeenBox& seen) {
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back(seen);
            });
        }
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<SeenBox> seen_;
    std::thread thread_;
};

}  // namespace quillet::test
