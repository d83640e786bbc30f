#pragma once
// Start-up and the message loop of the program: DPI awareness, OLE, the UI
// font, the window class, the settings, the main window at its remembered
// place, the elevation notice; at the end the font and OLE are released.
#include <windows.h>

#include "app/win32/main_window.h"

namespace quillet::win32 {

inline constexpr int kIconResource = 101;

struct WindowIcons {
    HICON large = nullptr;
    HICON small = nullptr;
};

// The icons of resource 101 at the system's sizes; the system's application
// icon where one does not load.
WindowIcons LoadWindowIcons(HINSTANCE instance);

// Loads the common controls the window uses (progress bar, tooltips).
void InitializeCommonControls();

// Registers kWindowClass with `icons`.
bool RegisterMainWindowClass(HINSTANCE instance, const WindowIcons& icons);

// The outer size of the window for the table's 780 x 612 client area, the
// size it opens at (and the smallest it can be made).
SIZE OuterWindowSize();

// Where the window goes: the saved place when one was saved and the whole
// title bar would lie on one monitor there, else the system's default.
POINT WindowPosition(const AppSettings& settings, SIZE outer);

// Creates the main window at its place (not yet shown); null on failure.
HWND CreateMainWindow(HINSTANCE instance, const WindowSetup& setup);

// Dispatches messages until WM_QUIT, with Tab and the other dialog keys
// moving between the controls of `window`.
void RunMessageLoop(HWND window);

// The whole program; 0 after a normal run, 1 when the window class or the
// window cannot be created.
int RunQuillet(HINSTANCE instance, int show);

}  // namespace quillet::win32
