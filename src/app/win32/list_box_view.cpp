/*
 * Keeps the list box in step with the file list by changing the list first and then refilling the
 * whole box. A refill loses the selection, so selected rows are read before any change and, after
 * a move, set again at their new positions. Sharing row numbers with the list works only while the
 * box is unsorted.
 */
#include "app/win32/list_box_view.h"

#include "filelist/path_helpers.h"
#include "platform/win32/win32_path.h"

namespace quillet::win32 {
namespace {

// A fixed scroll width, wide enough for the usual paths.
constexpr WPARAM kHorizontalExtent = 1200;

}  // namespace

void SetText(HWND control, const std::u16string& text) {
    if (control) ::SetWindowTextW(control, Wide(text).c_str());
}

void ListBoxView::RefreshListBox() {
    if (!listBox_) return;
    // One repaint for the whole list rather than one a row.
    ::SendMessageW(listBox_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(listBox_, LB_RESETCONTENT, 0, 0);
    // The converted text is a temporary that lives until SendMessageW returns; that is enough
    // because a list box with LBS_HASSTRINGS keeps its own copy.
    for (const std::u16string& entry : list_.Entries())
        ::SendMessageW(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry).c_str()));
    ::SendMessageW(listBox_, LB_SETHORIZONTALEXTENT, kHorizontalExtent, 0);
    ::SendMessageW(listBox_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(listBox_, nullptr, TRUE);
}

void ListBoxView::ShowAddResult(int count) {
    if (!status_) return;
    if (count <= 0) {
        SetText(status_, u"没有新增文件（已在列表中，或不是支持的类型）");
        return;
    }
    // Adding 3 new files to a list of 5 reports 3 added and 8 in total.
    SetText(status_, FormatText(u"已添加 %d 个文件，列表共 %d 个", {count, static_cast<long long>(list_.Size())}));
}

void ListBoxView::AddAndReport(const std::vector<std::u16string>& batch) {
    const int count = list_.AddPaths(batch);
    RefreshListBox();
    ShowAddResult(count);
}

std::vector<int> ListBoxView::SelectedRows() const {
    if (!listBox_) return {};
    const LRESULT count = ::SendMessageW(listBox_, LB_GETSELCOUNT, 0, 0);
    // Covers both an empty selection (0) and LB_ERR (-1), which must not become a vector size.
    if (count <= 0) return {};
    std::vector<int> rows(static_cast<std::size_t>(count));
    const LRESULT got = ::SendMessageW(listBox_, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                       reinterpret_cast<LPARAM>(rows.data()));
    // Trimmed to the number of rows really written; an error leaves no rows.
    rows.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return rows;
}

void ListBoxView::RemoveSelected() {
    const std::vector<int> rows = SelectedRows();
    // Without a selection the box is not refilled, so it keeps its scroll position.
    if (rows.empty()) return;
    list_.RemoveSelected(rows);
    RefreshListBox();
}

void ListBoxView::ClearList() {
    list_.Clear();
    RefreshListBox();
}

void ListBoxView::MoveSelected(MoveDirection direction) {
    if (!listBox_ || ::SendMessageW(listBox_, LB_GETCOUNT, 0, 0) <= 0) return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    const std::vector<int> selectAfter = list_.MoveSelected(direction, rows);
    RefreshListBox();
    for (int row : selectAfter) ::SendMessageW(listBox_, LB_SETSEL, TRUE, row);
}

}  // namespace quillet::win32
