#pragma once
// The list's context menu on Win32: the table of window/list_menu.h as a
// popup menu whose commands reach the main window as WM_COMMAND.
#include <windows.h>

#include <cstddef>

namespace quillet::win32 {

// The menu for the pointer over `row` (-1: the list's empty part), with or
// without a selection, in a list of `count` entries. The caller destroys it.
HMENU MakeListMenu(int row, bool anySelected, std::size_t count);

// Shows the menu at `screen` for `owner`, which gets the chosen command.
void ShowListMenu(HWND owner, POINT screen, int row, bool anySelected, std::size_t count);

}  // namespace quillet::win32
