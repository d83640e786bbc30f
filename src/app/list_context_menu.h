#pragma once
// The list's context menu (window/list_menu.h): 打开 and 打开所在文件夹 for
// the row under the pointer, 移除, 置顶 and 置底 for the selection, and the
// orders of the whole list. A right click on a row that is not selected
// selects it first, as the list itself does; on the empty part of the list
// only the commands that need no row are offered. Last, 关于 shows the
// program's name and version.
#include <QObject>

#include <functional>

#include "window/list_menu.h"

class QListWidget;
class QPoint;

namespace quillet {

class ListContextMenu : public QObject {
public:
    // `chosen` gets the command and the row under the pointer (-1: none).
    using Chosen = std::function<void(ListMenuCommand command, int row)>;

    // Becomes a child of `list`, which must outlive nothing of it.
    ListContextMenu(QListWidget* list, Chosen chosen, std::function<void()> about);

private:
    void Show(const QPoint& at);

    QListWidget* list_;
    Chosen chosen_;
    std::function<void()> about_;
};

}  // namespace quillet
