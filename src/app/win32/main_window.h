#pragma once
// The one window of the program: a fixed 780 x 580 client area that works
// like a dialog, with the sixteen controls, the file list behind the list
// box, the two drop targets, the conversion job's busy state and the
// settings it saves when it closes. Its procedure wires these together; the
// list operations, the job and the settings file are their own modules.
#include <windows.h>

#include <memory>
#include <thread>

#include "app/settings_file.h"
#include "app/win32/controls.h"
#include "app/win32/drop_target.h"
#include "app/win32/list_box_view.h"
#include "filelist/file_list.h"
#include "platform/cancel_token.h"

namespace quillet::win32 {

class WindowReporter;

inline constexpr wchar_t kWindowClass[] = L"OrvelQuilletWnd";
inline constexpr wchar_t kWindowTitle[] = L"Orvel PDF工具";
// A caption with the system menu and the minimise button: no sizing border
// and no maximise button.
inline constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// What the window is created with (the creation parameter).
struct WindowSetup {
    HFONT font = nullptr;              // for every control; may be null
    const AppSettings* settings = nullptr;  // options, merge name, restored list
};

class MainWindow {
public:
    // The procedure of the window class kWindowClass.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The object behind a window of the class, or null.
    static MainWindow* Of(HWND window);

    HWND Handle() const { return window_; }
    const Controls& Ui() const { return controls_; }
    const FileList& List() const { return list_; }
    const DropTargets& Drops() const { return drops_; }
    bool Busy() const { return busy_; }
    bool DropHighlight() const { return dropHighlight_; }

    void SetStatus(const std::u16string& text);

private:
    explicit MainWindow(HWND window);
    ~MainWindow();

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate(HINSTANCE instance, const WindowSetup& setup);
    void ApplySettings(const AppSettings& settings);
    void OnCommand(int id);
    void AddAboutToSystemMenu();
    bool OnSystemCommand(WPARAM command);
    void AddFilesDialog();
    void AddFolderDialog();
    void ApplyAlwaysOnTop();
    void StartConversion();
    LRESULT ListBackground(HDC dc) const;
    void SetDropHighlight(bool on);
    void OnClose();
    void OnProgress(LPARAM text);
    void OnJobDone(LPARAM text);
    void OnFilesDropped(LPARAM paths);
    SettingsSnapshot Snapshot() const;
    void ShowMessage(const wchar_t* text, const wchar_t* caption, UINT icon) const;

    HWND window_;
    Controls controls_;
    FileList list_;
    ListBoxView view_{list_};
    DropTargets drops_;
    HBRUSH normalBrush_ = nullptr;
    HBRUSH highlightBrush_ = nullptr;
    bool dropHighlight_ = false;
    bool busy_ = false;
    std::unique_ptr<WindowReporter> reporter_;
    std::thread worker_;
    // Only a window destroyed under a running job cancels it: closing is
    // refused while one runs.
    CancelToken cancel_;
};

}  // namespace quillet::win32
