#include "app/list_context_menu.h"

#include <QIcon>
#include <QListWidget>
#include <QMenu>

namespace quillet {

ListContextMenu::ListContextMenu(QListWidget* list, Commands commands)
    : QObject(list), list_(list), commands_(std::move(commands)) {
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &ListContextMenu::Show);
}

void ListContextMenu::Show(const QPoint& at) {
    QListWidgetItem* item = list_->itemAt(at);
    const int row = item ? list_->row(item) : -1;
    if (item && !item->isSelected()) {
        list_->clearSelection();
        item->setSelected(true);
    }
    const bool anySelected = !list_->selectedItems().isEmpty();

    auto* menu = new QMenu(list_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [menu](const char* icon, const QString& text, bool enabled, std::function<void()> run) {
        QAction* action = menu->addAction(QIcon::fromTheme(QLatin1String(icon)), text);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, std::move(run));
    };
    add("document-open", QStringLiteral("打开"), row >= 0, [this, row] { commands_.open(row); });
    add("folder-open", QStringLiteral("打开所在文件夹"), row >= 0, [this, row] { commands_.openFolder(row); });
    menu->addSeparator();
    add("list-remove", QStringLiteral("移除"), anySelected, [this] { commands_.remove(); });
    add("go-top", QStringLiteral("置顶"), anySelected, [this] { commands_.toTop(); });
    add("go-bottom", QStringLiteral("置底"), anySelected, [this] { commands_.toBottom(); });
    menu->addSeparator();
    add("help-about", QStringLiteral("关于 Orvel PDF工具"), true, [this] { commands_.about(); });
    menu->popup(list_->viewport()->mapToGlobal(at));
}

}  // namespace quillet
