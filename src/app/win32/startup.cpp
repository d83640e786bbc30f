#include "app/win32/startup.h"

#include <ole2.h>
#include <commctrl.h>

#include <cstdint>

#include "app/win32/elevation.h"
#include "app/win32/ui_font.h"

namespace quillet::win32 {
namespace {

// Pixels are pixels: without this the system scales the fixed layout up
// as a bitmap on a high-resolution screen.
void BecomeDpiAware() {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    using SetAware = BOOL(WINAPI*)();
    // Looked up by name at run time, so a system whose user32 has no such function starts without
    // it.
    if (auto set = reinterpret_cast<SetAware>(reinterpret_cast<void*>(::GetProcAddress(user32, "SetProcessDPIAware"))))
        set();
}

HICON LoadIconOfSize(HINSTANCE instance, int widthMetric, int heightMetric) {
    auto icon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                ::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric),
                                                LR_DEFAULTCOLOR));
    // A null instance asks for the system's own shared icon, which must not be destroyed.
    return icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

// The progress bar and the tooltips are common controls.
void InitializeCommonControls() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);
}

namespace {

void ShowError(const wchar_t* text) { ::MessageBoxW(nullptr, text, kWindowTitle, MB_ICONERROR); }

}  // namespace

WindowIcons LoadWindowIcons(HINSTANCE instance) {
    return {LoadIconOfSize(instance, SM_CXICON, SM_CYICON), LoadIconOfSize(instance, SM_CXSMICON, SM_CYSMICON)};
}

bool RegisterMainWindowClass(HINSTANCE instance, const WindowIcons& icons) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &MainWindow::Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The class takes a system colour as its index plus one, so that index 0 differs from a null
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kWindowClass;
    windowClass.hIcon = icons.large;
    windowClass.hIconSm = icons.small;
    return ::RegisterClassExW(&windowClass) != 0;
}

SIZE OuterWindowSize() {
    // The rectangle grows outwards from the client area, so left and top turn negative. With a 3
    // pixel border and a 26 pixel top, {0, 0, 780, 580} becomes {-3, -26, 783, 583}, hence 786 x
    // 609.
    RECT rect{0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectEx(&rect, kWindowStyle, FALSE, 0);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

POINT WindowPosition(const AppSettings& settings, SIZE outer) {
    if (!settings.valid) return POINT{CW_USEDEFAULT, CW_USEDEFAULT};
    // The title bar: the frame's top edge and the caption, as wide as the
    // window. A place with any of it off the monitor (a minimised window's
    // place, a monitor since removed or scaled differently) falls back to
    // the default.
    const long long right = static_cast<long long>(settings.left) + outer.cx;
    const long long bottom = static_cast<long long>(settings.top) + ::GetSystemMetrics(SM_CYCAPTION) +
                             ::GetSystemMetrics(SM_CYSIZEFRAME) + ::GetSystemMetrics(SM_CXPADDEDBORDER);
    if (right > INT32_MAX || bottom > INT32_MAX) return POINT{CW_USEDEFAULT, CW_USEDEFAULT};
    const RECT titleBar{settings.left, settings.top, static_cast<LONG>(right), static_cast<LONG>(bottom)};
    HMONITOR monitor = ::MonitorFromRect(&titleBar, MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !::GetMonitorInfoW(monitor, &info)) return POINT{CW_USEDEFAULT, CW_USEDEFAULT};
    const RECT& screen = info.rcMonitor;
    if (titleBar.left < screen.left || titleBar.top < screen.top || titleBar.right > screen.right ||
        titleBar.bottom > screen.bottom)
        return POINT{CW_USEDEFAULT, CW_USEDEFAULT};
    return POINT{settings.left, settings.top};
}

HWND CreateMainWindow(HINSTANCE instance, const WindowSetup& setup) {
    const SIZE outer = OuterWindowSize();
    const POINT where = setup.settings ? WindowPosition(*setup.settings, outer) : POINT{CW_USEDEFAULT, CW_USEDEFAULT};
    // Window messages already arrive during this call, and the creation ones carry the setup
    // pointer. The size was computed for kWindowStyle, so both must use the same style.
    return ::CreateWindowExW(0, kWindowClass, kWindowTitle, kWindowStyle, where.x, where.y, outer.cx, outer.cy,
                             nullptr, nullptr, instance, const_cast<WindowSetup*>(&setup));
}

void RunMessageLoop(HWND window) {
    MSG message;
    // GetMessageW gives 0 for WM_QUIT but -1 on an error; comparing with 0 ends the loop for both.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A message taken here has already been dispatched and must not go out twice.
        if (::IsDialogMessageW(window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

int RunQuillet(HINSTANCE instance, int show) {
    BecomeDpiAware();
    InitializeCommonControls();
    const HRESULT ole = ::OleInitialize(nullptr);
    HFONT font = CreateUiFont();
    const WindowIcons icons = LoadWindowIcons(instance);
    if (!RegisterMainWindowClass(instance, icons)) {
        ShowError(L"窗口注册失败。");
        return 1;
    }
    const AppSettings settings = LoadSettings();
    const WindowSetup setup{font, &settings};
    HWND window = CreateMainWindow(instance, setup);
    if (!window) {
        ShowError(L"窗口创建失败。");
        return 1;
    }
    ::ShowWindow(window, show);
    ::UpdateWindow(window);
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.large));
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small));
    if (ProcessIsElevated()) {
        if (MainWindow* main = MainWindow::Of(window)) main->SetStatus(kElevationNotice);
    }

    RunMessageLoop(window);

    ::DeleteObject(font);
    if (SUCCEEDED(ole)) ::OleUninitialize();
    return 0;
}

}  // namespace quillet::win32
