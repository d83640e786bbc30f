#pragma once
// The list box of the main window: one row per list entry, showing its path
// (and, as its tooltip, the whole path).
// Beyond a plain list widget it
//   - makes every row as wide as the widest path, so that the horizontal
//     scroll range follows the longest row;
//   - marks the row whose file a running job is converting;
//   - lets rows be dragged to a new place: a drag of its own rows carries
//     them in a private format tied to this list, and a drop reports the
//     rows and the place instead of moving anything itself, because the
//     rows only mirror the file list, which its owner reorders.
#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

namespace quillet {

class FileListBox : public QListWidget {
public:
    // `rows` are ascending; `before` is the row in front of which they go
    // (the row count for the end), counted before the move.
    using RowsDropped = std::function<void(const std::vector<int>& rows, int before)>;

    explicit FileListBox(QWidget* parent);

    void SetRowsDropped(RowsDropped handler) { rowsDropped_ = std::move(handler); }

    // Replaces all rows by `paths`; afterwards no row is selected. The marked
    // row stays marked (while a job runs, rows are only ever appended).
    void SetRows(const std::vector<std::u16string>& paths);

    // Marks `row` as the one being worked on and scrolls it into view; -1
    // marks none.
    void SetActiveRow(int row);
    int ActiveRow() const { return activeRow_; }

    // Whether a drag carries rows of this very list.
    bool CarriesOwnRows(const QMimeData* data) const;

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void dropEvent(QDropEvent* event) override;

private:
    QByteArray DragToken() const;

    RowsDropped rowsDropped_;
    int activeRow_ = -1;
};

}  // namespace quillet
