#pragma once
// The list's context menu: 打开 and 打开所在文件夹 for the row under the
// pointer, 移除, 置顶 and 置底 for the selection (the same as the buttons).
// A right click on a row that is not selected selects it first, as the list
// itself does; on the empty part of the list only the selection's commands
// are offered. Last, 关于 shows the program's name and version.
#include <QObject>

#include <functional>

class QListWidget;
class QPoint;

namespace quillet {

class ListContextMenu : public QObject {
public:
    struct Commands {
        std::function<void(int row)> open;
        std::function<void(int row)> openFolder;
        std::function<void()> remove;
        std::function<void()> toTop;
        std::function<void()> toBottom;
        std::function<void()> about;
    };

    // Becomes a child of `list`, which must outlive nothing of it.
    ListContextMenu(QListWidget* list, Commands commands);

private:
    void Show(const QPoint& at);

    QListWidget* list_;
    Commands commands_;
};

}  // namespace quillet
