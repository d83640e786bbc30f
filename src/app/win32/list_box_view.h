#pragma once
// The list box as the window controller fills it: row k is entry k, rebuilt
// after every change, as wide to scroll as its widest path.
#include <windows.h>

#include <string>
#include <vector>

namespace quillet::win32 {

// Replaces the rows by `rows`; afterwards no row is selected.
void FillListBox(HWND listBox, const std::vector<std::u16string>& rows);
// Selects `rows` and scrolls `scrollTo` into view (-1: no scrolling).
void SelectListRows(HWND listBox, const std::vector<int>& rows, int scrollTo);
// Selected rows, ascending.
std::vector<int> SelectedListRows(HWND listBox);
// The row at `point` (list box client coordinates), or -1.
int ListRowAt(HWND listBox, POINT point);

// Sets the text of a control; a null control is left alone.
void SetText(HWND control, const std::u16string& text);

}  // namespace quillet::win32
