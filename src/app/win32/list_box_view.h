#pragma once
// The file list as the list box shows it: row k is entry k, rebuilt after
// every change; the add results go to the status line. The list itself (its
// order, repeats, folder scans) is FileList's.
#include <windows.h>

#include <string>
#include <vector>

#include "filelist/file_list.h"

namespace quillet::win32 {

class ListBoxView {
public:
    explicit ListBoxView(FileList& list) : list_(list) {}
    // The controls it works on; either may be null (a control that was not
    // created).
    void Attach(HWND listBox, HWND status) {
        listBox_ = listBox;
        status_ = status;
    }

    // The list box shows the list; afterwards no row is selected.
    void RefreshListBox();
    // Reports an add of `count` entries in the status line.
    void ShowAddResult(int count);
    // Adds the batch to the list and reports the result.
    void AddAndReport(const std::vector<std::u16string>& batch);

    void RemoveSelected();
    void ClearList();
    void MoveSelected(MoveDirection direction);

    // Selected rows, ascending.
    std::vector<int> SelectedRows() const;

private:
    FileList& list_;
    HWND listBox_ = nullptr;
    HWND status_ = nullptr;
};

// Sets the text of a control; a null control is left alone.
void SetText(HWND control, const std::u16string& text);

}  // namespace quillet::win32
