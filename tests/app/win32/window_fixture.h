#pragma once
// The main window made in the test's own process, with the message loop's
// step (IsDialogMessageW first) run by the test, and a scratch folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <string>

#include "app/win32/startup.h"
#include "app/win32/ui_font.h"
#include "platform/files.h"
#include "window_probe.h"

namespace quillet::test {

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::OleInitialize(nullptr);
        instance_ = ::GetModuleHandleW(nullptr);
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
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;
            if (window && ::IsWindow(window) && ::IsDialogMessageW(window, &message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
        return WaitFor(done, timeout, [this] { Pump(); });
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
    HWND window = nullptr;

private:
    static inline HINSTANCE instance_ = nullptr;
    static inline HFONT font_ = nullptr;
};

}  // namespace quillet::test
