// The list by keyboard and mouse: Delete, the Ctrl and Alt shortcuts, rows
// dragged to a new place, double-click and the context menu's commands, with
// a fake opener standing in for the desktop's applications, and the menu's
// 关于 box.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

QListWidget* List(const MainWindow& window) { return Control<QListWidget>(window, 1001); }

QPoint RowCentre(QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }

// What the desktop delivers for a double click: press and release, then the
// second press as a double click, and its release.
void DoubleClick(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(list, row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(list, row));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(list, row));
}

QStringList Letters(const QString& order) {
    QStringList paths;
    for (QChar letter : order) paths << QStringLiteral("/data/%1.pdf").arg(letter);
    return paths;
}

// The list's own drag of `data` from its rows, entering, moving to `at` and
// dropping there, as the desktop's drag delivers it.
bool DragTo(QListWidget* list, const QMimeData* data, QPoint at) {
    QWidget* viewport = list->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // The source must not remove what it dragged: the list moved the rows.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// Right-clicks the list at `at` and picks `text` from the menu that opens.
void ContextCommand(QListWidget* list, QPoint at, const QString& text) {
    QWidget* viewport = list->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == text) chosen = action;
    }
    QVERIFY2(chosen, qPrintable(text));
    QVERIFY2(chosen->isEnabled(), qPrintable(text));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

}  // namespace

class WindowKeyboardMouseTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

private slots:
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }

    // Delete in the list removes the selected rows; in the name field it
    // edits the name and leaves the list alone.
    void deleteRemovesTheSelectedRows() {
        AppSettings settings = WithFiles(Letters("ABCD"));
        settings.options.merge = true;
        auto window = ShownWindow(settings);
        QListWidget* list = List(*window);
        SelectRows(list, {1, 2});
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(Rows(list), Letters("AD"));
        auto* name = Control<QLineEdit>(*window, 1012);
        name->setFocus();
        name->setCursorPosition(0);
        SelectRows(list, {0});
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Delete);
        QCOMPARE(name->text(), QStringLiteral("换结果"));
        QCOMPARE(Rows(list), Letters("AD"));
    }

    void altArrowsMoveTheSelection() {
        auto window = ShownWindow(WithFiles(Letters("ABCDE")));
        QListWidget* list = List(*window);
        SelectRows(list, {1, 3});
        QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(Rows(list), Letters("BADCE"));
        QCOMPARE(SelectedRows(list), QList<int>({0, 2}));
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(Rows(list), Letters("ACBED"));
        QCOMPARE(SelectedRows(list), QList<int>({2, 4}));
    }

    // Ctrl+O and Ctrl+Shift+O open the two add dialogs; Ctrl+Enter presses
    // the convert button (which here asks for files first).
    void ctrlShortcutsPressTheButtons() {
        auto window = ShownWindow(AppSettings{});
        ModalWatcher watcher;
        QStringList titles;
        watcher.onFileDialog = [&](QFileDialog* dialog) {
            titles << dialog->windowTitle();
            dialog->reject();
        };
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        QApplication::setActiveWindow(window.get());  // back from the dialog
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::setActiveWindow(window.get());
        QCOMPARE(titles, QStringList({QStringLiteral("选择要转换的文件"), QStringLiteral("选择文件夹（只取其中可转换的文件）")}));
        QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(watcher.Seen().size(), std::size_t(2));
        QCOMPARE(watcher.Seen()[1].text, QStringLiteral("请先添加需要转换的文件！"));
    }

    // Rows dragged within the list land above or below the row under the
    // pointer (by its half), or at the end below the last row, and stay
    // selected.
    void dragMovesRows_data() {
        QTest::addColumn<QList<int>>("dragged");
        QTest::addColumn<int>("onto");   // row under the pointer, -1 for the empty part
        QTest::addColumn<bool>("lower");  // in the lower half of that row
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::newRow("B D above A") << QList<int>{1, 3} << 0 << false << "BDACE" << QList<int>{0, 1};
        QTest::newRow("A below C") << QList<int>{0} << 2 << true << "BCADE" << QList<int>{2};
        QTest::newRow("A B onto the end") << QList<int>{0, 1} << -1 << false << "CDEAB" << QList<int>{3, 4};
        QTest::newRow("E above B") << QList<int>{4} << 1 << false << "AEBCD" << QList<int>{1};
        QTest::newRow("C onto itself") << QList<int>{2} << 2 << false << "ABCDE" << QList<int>{2};
    }
    void dragMovesRows() {
        QFETCH(QList<int>, dragged);
        QFETCH(int, onto);
        QFETCH(bool, lower);
        QFETCH(QString, order);
        QFETCH(QList<int>, selectedAfter);
        auto window = ShownWindow(WithFiles(Letters("ABCDE")));
        QListWidget* list = List(*window);
        SelectRows(list, dragged);
        std::unique_ptr<QMimeData> data(list->model()->mimeData(list->selectionModel()->selectedIndexes()));
        QPoint at(40, list->visualItemRect(list->item(4)).bottom() + 30);
        if (onto >= 0) {
            const QRect rect = list->visualItemRect(list->item(onto));
            at = QPoint(40, lower ? rect.bottom() - 2 : rect.top() + 2);
        }
        QVERIFY(DragTo(list, data.get(), at));
        QCOMPARE(Rows(list), Letters(order));
        QCOMPARE(SelectedRows(list), selectedAfter);
        QCOMPARE(window->List().Entries(), ToPaths(Letters(order)));
    }

    // Rows from another window's list are not taken for a move, and files
    // from the file manager still arrive as before.
    void foreignRowsAreRefusedAndFileDropsStillWork() {
        auto window = ShownWindow(WithFiles(Letters("ABC")));
        auto other = ShownWindow(WithFiles(Letters("XYZ")));
        QListWidget* list = List(*window);
        QListWidget* otherList = List(*other);
        SelectRows(otherList, {0});
        std::unique_ptr<QMimeData> foreign(otherList->model()->mimeData(otherList->selectionModel()->selectedIndexes()));
        QVERIFY(!DragTo(list, foreign.get(), RowCentre(list, 0)));
        QCOMPARE(Rows(list), Letters("ABC"));

        const QString folder = env_->NewFolder(QStringLiteral("dropped"));
        const QStringList files = MakeFiles(folder, {QStringLiteral("新.pdf")});
        const auto drag = FileDrag(files);
        QVERIFY(SendDrop(list->viewport(), drag.get()).dropAccepted);
        QCoreApplication::processEvents();
        QCOMPARE(Rows(list), Letters("ABC") + files);
    }

    // Double-click and the menu's 打开 hand the file to the desktop; 打开所在文件夹
    // hands its folder. A file that is gone is reported instead.
    void doubleClickAndMenuOpenWithTheDesktop() {
        const QString folder = env_->NewFolder(QStringLiteral("open"));
        const QStringList files = MakeFiles(folder, {QStringLiteral("第一.pdf"), QStringLiteral("第二 #%.docx")});
        auto window = ShownWindow(WithFiles(files + QStringList{folder + "/已删除.pdf"}));
        QListWidget* list = List(*window);
        FakeOpener opener;
        DoubleClick(list, 1);
        QCOMPARE(opener.opened, QList<QUrl>({QUrl::fromLocalFile(files[1])}));

        ContextCommand(list, RowCentre(list, 0), QStringLiteral("打开"));
        ContextCommand(list, RowCentre(list, 1), QStringLiteral("打开所在文件夹"));
        QCOMPARE(opener.opened, QList<QUrl>({QUrl::fromLocalFile(files[1]), QUrl::fromLocalFile(files[0]),
                                             QUrl::fromLocalFile(folder + u'/')}));

        ModalWatcher watcher;
        DoubleClick(list, 2);
        QCOMPARE(opener.opened.size(), qsizetype(3));
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].text, QStringLiteral("找不到：\n") + folder + "/已删除.pdf");
    }

    // The menu's 移除, 置顶 and 置底 act on the selection; a right click on a
    // row outside the selection selects that row first.
    void menuCommandsActOnTheSelection() {
        auto window = ShownWindow(WithFiles(Letters("ABCDE")));
        QListWidget* list = List(*window);
        SelectRows(list, {1, 3});
        ContextCommand(list, RowCentre(list, 3), QStringLiteral("置顶"));
        QCOMPARE(Rows(list), Letters("BDACE"));
        ContextCommand(list, RowCentre(list, 2), QStringLiteral("置底"));
        QCOMPARE(Rows(list), Letters("BDCEA"));
        QCOMPARE(SelectedRows(list), QList<int>({4}));
        ContextCommand(list, RowCentre(list, 0), QStringLiteral("移除"));
        QCOMPARE(Rows(list), Letters("DCEA"));
    }

    // 关于, offered on an empty list too, names the program and the build's
    // version.
    void menuAboutShowsTheVersion() {
        auto window = ShownWindow(AppSettings{});
        QListWidget* list = List(*window);
        ModalWatcher watcher;
        ContextCommand(list, QPoint(20, 20), QStringLiteral("关于 Orvel PDF工具"));
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].title, QStringLiteral("关于 Orvel PDF工具"));
        QCOMPARE(watcher.Seen()[0].icon, QMessageBox::Information);
        QVERIFY2(watcher.Seen()[0].text.startsWith(QStringLiteral("Orvel PDF工具 版本 " QUILLET_VERSION "\n")),
                 qPrintable(watcher.Seen()[0].text));
    }

    // 按名称排序 and 倒序 put the whole list in order (the selection goes with
    // its entries); with fewer than two entries there is nothing to order.
    void menuPutsTheListInOrder() {
        auto window = ShownWindow(WithFiles({QStringLiteral("/d/p10.pdf"), QStringLiteral("/c/P2.pdf"),
                                             QStringLiteral("/a/p1.pdf")}));
        QListWidget* list = List(*window);
        SelectRows(list, {0});
        ContextCommand(list, RowCentre(list, 0), QStringLiteral("按名称排序"));
        QCOMPARE(Rows(list), QStringList({"/a/p1.pdf", "/c/P2.pdf", "/d/p10.pdf"}));
        QCOMPARE(SelectedRows(list), QList<int>({2}));
        QCOMPARE(Status(*window), QStringLiteral("已按名称排序，列表共 3 个"));
        ContextCommand(list, RowCentre(list, 1), QStringLiteral("倒序"));
        QCOMPARE(Rows(list), QStringList({"/d/p10.pdf", "/c/P2.pdf", "/a/p1.pdf"}));
        QCOMPARE(SelectedRows(list), QList<int>({1}));

        auto single = ShownWindow(WithFiles({QStringLiteral("/a/p1.pdf")}));
        QWidget* viewport = List(*single)->viewport();
        const QPoint at = RowCentre(List(*single), 0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts, enabled;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            texts << action->text();
            if (action->isEnabled()) enabled << action->text();
        }
        QCOMPARE(texts, QStringList({"打开", "打开所在文件夹", "移除", "置顶", "置底", "按名称排序", "按修改时间排序", "倒序",
                                     "关于 Orvel PDF工具"}));
        QCOMPARE(enabled, QStringList({"打开", "打开所在文件夹", "移除", "置顶", "置底", "关于 Orvel PDF工具"}));
        menu->close();
    }
};

QTEST_MAIN(WindowKeyboardMouseTest)
#include "window_keyboard_mouse_test.moc"
