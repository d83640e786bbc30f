#pragma once
// The controls of the main window as standard Win32 controls, made
// from the control table in its order (which, through IsDialogMessageW, is
// also the Tab order).
#include <windows.h>

#include <array>

#include "window/control_table.h"
#include "window/window_layout.h"

namespace quillet::win32 {

struct ControlStyle {
    const wchar_t* className;
    DWORD style;  // besides WS_CHILD | WS_VISIBLE
    DWORD exStyle;
};

// The window class and styles of a control of the table.
ControlStyle StyleOf(const ControlEntry& entry);

// The window rectangle that gives `entry` the place `place`: a drop-down
// list is as high as its open list (kDropDownHeight).
inline constexpr int kDropDownHeight = 160;
Rect WindowPlaceOf(const ControlEntry& entry, Rect place);

struct Controls {
    std::array<HWND, kControls.size()> all{};  // in table order; null where creation failed
    HWND Handle(ControlId id) const;
};

// Creates the controls as children of `window`, each followed by WM_SETFONT
// with `font` when there is one. A control that cannot be created stays null.
Controls CreateControls(HWND window, HINSTANCE instance, HFONT font);

}  // namespace quillet::win32
