#include "app/file_list_box.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

namespace quillet {
namespace {

constexpr char kRowsFormat[] = "application/x-quillet-list-rows";
// Space around a row's text, so that the longest path is not cut at the edge.
constexpr int kRowPadding = 12;
const QColor kActiveRowColour(204, 232, 255);  // light blue

// The payload: the list's token, a line feed, then the rows separated by commas.
std::vector<int> RowsOf(const QByteArray& payload, const QByteArray& token, int rowCount) {
    std::vector<int> rows;
    const qsizetype lineFeed = payload.indexOf('\n');
    if (lineFeed < 0 || payload.first(lineFeed) != token) return rows;
    for (const QByteArray& field : payload.mid(lineFeed + 1).split(',')) {
        bool ok = false;
        const int row = field.toInt(&ok);
        if (ok && row >= 0 && row < rowCount) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::CopyAction);
}

QByteArray FileListBox::DragToken() const {
    // Unique to this list in this process: another window's rows never land here.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(this), 16);
}

void FileListBox::SetRows(const std::vector<std::u16string>& paths) {
    setUpdatesEnabled(false);
    const int active = activeRow_;
    clear();
    activeRow_ = -1;
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    QStringList texts;
    texts.reserve(qsizetype(paths.size()));
    for (const std::u16string& path : paths) {
        texts << QString::fromStdU16String(path);
        width = std::max(width, metrics.horizontalAdvance(texts.back()));
    }
    // With uniform item sizes every row takes this size, and the scroll range
    // is the widest path plus its padding.
    const QSize rowSize(width + kRowPadding, metrics.height() + 2);
    for (const QString& text : texts) {
        auto* item = new QListWidgetItem(text);
        item->setSizeHint(rowSize);
        // A narrow window cuts a long path; the tooltip has it whole.
        item->setToolTip(text);
        addItem(item);
    }
    clearSelection();
    if (active >= 0 && active < count()) item(active)->setBackground(kActiveRowColour);
    activeRow_ = item(active) ? active : -1;
    setUpdatesEnabled(true);
}

void FileListBox::SetActiveRow(int row) {
    if (QListWidgetItem* old = item(activeRow_)) old->setData(Qt::BackgroundRole, QVariant());
    activeRow_ = -1;
    QListWidgetItem* active = item(row);
    if (!active) return;
    activeRow_ = row;
    active->setBackground(kActiveRowColour);
    scrollToItem(active);
}

bool FileListBox::CarriesOwnRows(const QMimeData* data) const {
    return data && data->hasFormat(QLatin1String(kRowsFormat)) &&
           !RowsOf(data->data(QLatin1String(kRowsFormat)), DragToken(), count()).empty();
}

QStringList FileListBox::mimeTypes() const { return {QLatin1String(kRowsFormat)}; }

QMimeData* FileListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    QByteArray payload = DragToken() + '\n';
    QList<QByteArray> rows;
    for (QListWidgetItem* dragged : items) rows << QByteArray::number(row(dragged));
    payload += rows.join(',');
    auto* data = new QMimeData;
    data->setData(QLatin1String(kRowsFormat), payload);
    return data;
}

void FileListBox::dropEvent(QDropEvent* event) {
    const std::vector<int> rows =
        RowsOf(event->mimeData()->data(QLatin1String(kRowsFormat)), DragToken(), count());
    // Leave the dragging state as the list's own drop would.
    setState(NoState);
    stopAutoScroll();
    viewport()->update();
    if (rows.empty()) {
        event->ignore();
        return;
    }
    // Above or below the row under the pointer, whichever half it is in.
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    int before = count();
    if (index.isValid()) before = index.row() + (at.y() >= visualRect(index).center().y() ? 1 : 0);
    // A copy for the drag source: the rows are moved by their owner, and the
    // source must not remove anything itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (rowsDropped_) rowsDropped_(rows, before);
}

}  // namespace quillet
