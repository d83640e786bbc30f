/*
 * Helpers fill, select and query a multiple-selection list box by messages alone and keep no state
 * of their own. FillListBox rebuilds the rows and measures them for the horizontal scroll bar; the
 * other functions translate between row numbers and what the control reports. Null handles are
 * tolerated by the functions that fill, select or read the selection.
 */
#include "app/win32/list_box_view.h"

#include <algorithm>

#include "platform/win32/win32_path.h"

namespace quillet::win32 {
namespace {

// Room after the widest path, so that its end is not cut at the edge.
constexpr int kRowPadding = 12;

}  // namespace

void SetText(HWND control, const std::u16string& text) {
    if (control) ::SetWindowTextW(control, Wide(text).c_str());
}

void FillListBox(HWND listBox, const std::vector<std::u16string>& rows) {
    if (!listBox) return;
    // One repaint for the whole list rather than one a row.
    ::SendMessageW(listBox, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(listBox, LB_RESETCONTENT, 0, 0);
    HDC dc = ::GetDC(listBox);
    // A fresh device context has the system font selected; measuring needs the list's own font,
    // and the old object must go back before the context is released.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(listBox, WM_GETFONT, 0, 0)));
    // The list box does not work out its scroll width itself. A widest row of 640 pixels gives an
    // extent of 652.
    LONG widest = 0;
    for (const std::u16string& row : rows) {
        const std::wstring text = Wide(row);
        ::SendMessageW(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SIZE size{};
        if (::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size))
            widest = std::max(widest, size.cx);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(listBox, dc);
    ::SendMessageW(listBox, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + kRowPadding), 0);
    ::SendMessageW(listBox, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(listBox, nullptr, TRUE);
}

void SelectListRows(HWND listBox, const std::vector<int>& rows, int scrollTo) {
    if (!listBox) return;
    for (int row : rows) ::SendMessageW(listBox, LB_SETSEL, TRUE, row);
    // The caret message does the scrolling; FALSE asks for the row to be fully visible.
    if (scrollTo >= 0) ::SendMessageW(listBox, LB_SETCARETINDEX, static_cast<WPARAM>(scrollTo), FALSE);
}

std::vector<int> SelectedListRows(HWND listBox) {
    if (!listBox) return {};
    const LRESULT count = ::SendMessageW(listBox, LB_GETSELCOUNT, 0, 0);
    // Covers both an empty selection and LB_ERR, which is negative.
    if (count <= 0) return {};
    std::vector<int> rows(static_cast<std::size_t>(count));
    const LRESULT got = ::SendMessageW(listBox, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                       reinterpret_cast<LPARAM>(rows.data()));
    // Trims to the number really copied; an error leaves no rows.
    rows.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ListRowAt(HWND listBox, POINT point) {
    const LRESULT hit = ::SendMessageW(listBox, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    if (HIWORD(hit) != 0) return -1;  // outside every row
    const int row = LOWORD(hit);
    // In an empty list the count is 0, so no reported row passes.
    return row < ::SendMessageW(listBox, LB_GETCOUNT, 0, 0) ? row : -1;
}

}  // namespace quillet::win32
