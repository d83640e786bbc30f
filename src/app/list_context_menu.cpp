/*
 * Builds and shows the list's right-click menu. A request from the list first settles the
 * selection, then fills a fresh menu from kListMenu with the entries that fit the row and the
 * selection, and a chosen entry goes to the callbacks given at construction.
 */
#include "app/list_context_menu.h"

#include <QIcon>
#include <QListWidget>
#include <QMenu>

namespace quillet {

ListContextMenu::ListContextMenu(QListWidget* list, Chosen chosen, std::function<void()> about)
    : QObject(list), list_(list), chosen_(std::move(chosen)), about_(std::move(about)) {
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
    // Read after the selection was changed above, so a row just selected by this click counts.
    const bool anySelected = !list_->selectedItems().isEmpty();

    auto* menu = new QMenu(list_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ListMenuItem& entry : kListMenu) {
        if (entry.separatorBefore) menu->addSeparator();
        const QString text = QString::fromUtf16(entry.text.data(), static_cast<qsizetype>(entry.text.size()));
        const QString icon = QString::fromLatin1(entry.themeIcon.data(), static_cast<qsizetype>(entry.themeIcon.size()));
        QAction* action = menu->addAction(QIcon::fromTheme(icon), text);
        action->setEnabled(ListMenuItemEnabled(entry, row, anySelected, static_cast<std::size_t>(list_->count())));
        const ListMenuCommand command = entry.command;
        // The row is captured as it was when the menu opened.
        QObject::connect(action, &QAction::triggered, menu, [this, command, row] { chosen_(command, row); });
    }
    menu->addSeparator();
    QAction* about = menu->addAction(QIcon::fromTheme(QStringLiteral("help-about")), QStringLiteral("关于 Orvel PDF工具"));
    QObject::connect(about, &QAction::triggered, menu, [this] { about_(); });
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing.
    menu->popup(list_->viewport()->mapToGlobal(at));
}

}  // namespace quillet
