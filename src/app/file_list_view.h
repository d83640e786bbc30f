#pragma once
// The file list as the window shows it: the list box row for row, the add
// results in the status line, the two add dialogs and the list commands.
// The list itself (its order, duplicates, folder scans) is FileList's.
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "filelist/file_list.h"

class QLabel;
class QWidget;

namespace quillet {

class FileListBox;

class FileListView {
public:
    // `owner` parents the dialogs and message boxes; `status` may be null.
    FileListView(FileList& list, FileListBox* listBox, QLabel* status, QWidget* owner);

    // Rebuilds the list box from the list; afterwards no row is selected.
    void RefreshListBox();
    // Reports an add of `count` entries in the status line.
    void ShowAddResult(int count);

    // Adds the batch, refreshes the list box and reports the result.
    void AddAndReport(const std::vector<std::u16string>& batch);

    void AddFilesDialog();
    void AddFolderDialog();
    void RemoveSelected();
    void ClearList();
    void MoveSelected(MoveDirection direction);
    // Moves `rows` (ascending) in front of row `before`, as a drag of rows
    // does; the moved rows stay selected.
    void MoveRowsBefore(const std::vector<int>& rows, int before);

    // Selected rows, ascending.
    std::vector<int> SelectedRows() const;

private:
    void SelectRows(const std::vector<int>& rows);
    void Reorder(const std::vector<std::u16string>& entries);
    void RefreshCount();

    FileList& list_;
    FileListBox* listBox_;
    QLabel* status_;
    QWidget* owner_;
    // The last add result shown, and how many it had added: while the status
    // line still shows it, its count of listed files is kept true.
    QString addResultText_;
    int addResultCount_ = 0;
};

// The filters of the open-file dialog, in order, the first one active.
QStringList OpenFileFilters();

}  // namespace quillet
