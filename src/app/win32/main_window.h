#pragma once
// The one window of the program on the Win32 controls. It works like a
// dialog (Tab between the controls, Esc cancels a running job), opens with a
// 780 x 612 client area and can be enlarged or maximised; it holds the
// table's controls, the progress bar, the tooltips and the two drop
// targets, draws what the window controller hands it and passes the user's
// actions to it. What the window does is the controller's
// (window/window_controller.h); this class only wires controls to it.
#include <windows.h>

#include <memory>

#include "app/win32/controls.h"
#include "app/win32/drop_target.h"
#include "app/win32/window_reporter.h"
#include "window/settings_file.h"
#include "window/window_controller.h"

namespace quillet::win32 {

inline constexpr wchar_t kWindowClass[] = L"OrvelQuilletWnd";
inline constexpr wchar_t kWindowTitle[] = L"Orvel PDF工具";
// A caption with the system menu, the minimise and maximise buttons and a
// sizing border.
inline constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

// What the window is created with (the creation parameter).
struct WindowSetup {
    HFONT font = nullptr;                   // for every control; may be null
    const AppSettings* settings = nullptr;  // options, restored list
};

class MainWindow : private WindowView {
public:
    // The procedure of the window class kWindowClass.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The object behind a window of the class, or null.
    static MainWindow* Of(HWND window);

    HWND Handle() const { return window_; }
    const Controls& Ui() const { return controls_; }
    HWND ProgressBar() const { return bar_; }
    HWND Tips() const { return tips_; }
    const FileList& List() const { return controller_.List(); }
    const WindowController& Controller() const { return controller_; }
    const DropTargets& Drops() const { return drops_; }
    bool Busy() const { return controller_.Busy(); }
    bool DropHighlight() const { return dropHighlight_; }

    void SetStatus(const std::u16string& text) { controller_.ShowStatus(text); }
    // The tooltip of the list at `point` (list box client coordinates): the
    // whole path of the row there, empty outside the rows.
    std::u16string RowTip(POINT point) const;
    JobOptions Options() const;

private:
    explicit MainWindow(HWND window);
    ~MainWindow() override;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate(HINSTANCE instance, const WindowSetup& setup);
    void ApplyOptions(const AppSettings& settings);
    void OnCommand(int id, int notification);
    void OnContextMenu(HWND from, LPARAM at);
    std::u16string ToolTip(HWND control) const;
    void AddAboutToSystemMenu();
    bool OnSystemCommand(WPARAM command);
    void ApplyAlwaysOnTop();
    LRESULT ListBackground(HDC dc) const;
    void SetDropHighlight(bool on);
    void OnClose();
    LRESULT OnNotify(const NMHDR& header);
    void LayOut();
    SettingsSnapshot Snapshot() const;

    // WindowView
    void ShowStatus(const std::u16string& text) override;
    void ShowRows(const std::vector<std::u16string>& rows) override;
    void ShowSelection(const std::vector<int>& rows, int scrollTo) override;
    void ShowJob(const JobLook& look) override;
    void ShowOutputPlace(const std::vector<std::u16string>& items, int selected) override;
    void ShowNotice(const Notice& notice) override;
    bool AskYesNo(const std::u16string& caption, const std::u16string& text) override;
    SummaryAnswer ShowSummary(const SummaryBox& box) override;
    std::optional<std::u16string> AskForOutputFolder(const std::u16string& start) override;
    bool OpenPath(const std::u16string& path) override;
    void CloseSoon() override;

    HWND window_;
    HFONT font_ = nullptr;
    Controls controls_;
    HWND bar_ = nullptr;  // the progress bar, shown while a job runs
    HWND tips_ = nullptr;  // the tooltips of the controls and of the list's rows
    DropTargets drops_;
    HBRUSH normalBrush_ = nullptr;
    HBRUSH highlightBrush_ = nullptr;
    bool dropHighlight_ = false;
    bool marquee_ = false;  // the bar runs without end (while merging)
    int menuRow_ = -1;      // the row under the pointer when the list's menu opened
    WindowReporter reporter_;
    WindowController controller_;
};

}  // namespace quillet::win32
