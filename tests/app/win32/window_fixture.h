#pragma once
// The main window made in the test's own process, with the message loop's
// step (IsDialogMessageW first) run by the test, and a scratch folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <string>

#include "app/win32/startup.h"
#include "app/win32/ui_font.h"
#include "app/win32/window_messages.h"
#include "platform/files.h"
#include "window_probe.h"

namespace quillet::test {

// Public throughout: the scenario driver works the window through it.
class WindowTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        ::OleInitialize(nullptr);
        instance_ = ::GetModuleHandleW(nullptr);
        win32::InitializeCommonControls();
        win32::RegisterMainWindowClass(instance_, win32::LoadWindowIcons(instance_));
        font_ = win32::CreateUiFont();
    }

    void SetUp() override {
        if (NoDisplay()) GTEST_SKIP() << kNoDisplay;
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-window-test-");
        ASSERT_FALSE(folder.empty());
    }

    void TearDown() override {
        // Destroyed rather than closed: closing would save the settings.
        if (window && ::IsWindow(window)) ::DestroyWindow(window);
        Pump();
        if (!folder.empty()) RemoveTree(folder);
    }

    // The window on `settings`, shown, its first messages handled.
    win32::MainWindow& OpenWindow(const AppSettings& settings) { return Open(settings); }

    win32::MainWindow& Open(const AppSettings& settings = {}) {
        const win32::WindowSetup setup{font_, &settings};
        window = win32::CreateMainWindow(instance_, setup);
        EXPECT_NE(window, nullptr);
        ::ShowWindow(window, SW_SHOWNORMAL);
        ::UpdateWindow(window);
        Pump();
        return *win32::MainWindow::Of(window);
    }

    // One round of the program's message loop over what is queued.
    void Pump() {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) Dispatch(message);
    }

    // The program's loop step for one message: the dialog keys first.
    void Dispatch(MSG& message) {
        if (message.message == WM_QUIT) return;
        if (message.message == win32::WM_APP_PROGRESS) ++progressSeen;
        if (window && ::IsWindow(window) && ::IsDialogMessageW(window, &message)) return;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    // Runs the loop until `done`, sleeping only until the next message
    // arrives; false when `timeout` passes first.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // One message at a time, so that `done` is looked at after each.
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                Dispatch(message);
                if (done()) return true;
            }
            if (done()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }

    HWND Control(int id) const { return ::GetDlgItem(window, id); }
    std::u16string Status() const { return TextOf(Control(1014)); }
    void Click(int id) { ::SendMessageW(Control(id), BM_CLICK, 0, 0); }

    // Writes `bytes` to folder + name and returns the path.
    std::u16string Make(const std::u16string& name, const std::string& bytes = "x") {
        const std::u16string path = folder + name;
        EXPECT_TRUE(WriteNewFile(path, bytes));
        return path;
    }

    static bool MakeFolder(const std::u16string& path) { return ::CreateDirectoryW(W(path).c_str(), nullptr) != 0; }

    static HFONT Font() { return font_; }
    static HINSTANCE Instance() { return instance_; }

    std::u16string folder;  // with a trailing separator
    int progressSeen = 0;   // progress reports the loop has taken
    HWND window = nullptr;

private:
    static inline HINSTANCE instance_ = nullptr;
    static inline HFONT font_ = nullptr;
};

}  // namespace quillet::test
