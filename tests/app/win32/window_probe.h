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
    std::vector<wchar_t> buffer(65536, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                          5000, &copied);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()));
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

// The caption and the text, with the text's line breaks as line feeds.
inline SeenBox ReadMessageBox(HWND box) {
    std::u16string text = TextOf(::GetDlgItem(box, 0xFFFF));
    std::erase(text, u'\r');
    return {TextOf(box), text};
}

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

// Answers every message box and dialog that this thread shows, once, from
// the box's own loop: a hook sees the box become active (its text is in
// place by then), records it and posts the answer to it, which the box's
// modal loop then takes. A question (是/否) is answered as `answerYes` says,
// every other box with its OK.
class ModalWatcher {
public:
    ModalWatcher() {
        current_ = this;
        hook_ = ::SetWindowsHookExW(WH_CBT, &Hook, nullptr, ::GetCurrentThreadId());
    }
    ~ModalWatcher() {
        ::UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    // The boxes seen so far, in order.
    std::vector<SeenBox> Seen() const { return seen_; }
    bool answerYes = false;
    // A button to press instead of OK in a box that has it (打开文件夹 of the
    // summary, say); 0 for none.
    int pressInstead = 0;
    // Called with each box as it is recorded, before it is answered.
    std::function<void(HWND box)> onBox;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && current_) current_->Answer(reinterpret_cast<HWND>(wParam));
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    void Answer(HWND box) {
        if (ClassOf(box) != u"#32770" || !::GetDlgItem(box, 0xFFFF)) return;
        for (HWND done : answered_)
            if (done == box) return;  // active again: answered already
        answered_.push_back(box);
        seen_.push_back(ReadMessageBox(box));
        if (onBox) onBox(box);
        int id = ::GetDlgItem(box, IDYES) ? (answerYes ? IDYES : IDNO) : IDOK;
        if (pressInstead && ::GetDlgItem(box, pressInstead)) id = pressInstead;
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, id)));
    }

    static inline ModalWatcher* current_ = nullptr;
    HHOOK hook_ = nullptr;
    std::vector<HWND> answered_;
    std::vector<SeenBox> seen_;
};

}  // namespace quillet::test
