// The list commands as a user drives them: the two add dialogs, remove,
// clear, the four moves with the selection kept, and the restored list.
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

}  // namespace

// Clicks the numbered controls of a real MainWindow, then checks the rows in the list widget, the
// window's own List() or the status line. Each test builds a window of its own, empty or with a
// restored list, so no rows carry over; only env_ is shared, created once before the first test. A
// ModalWatcher and its handler have to be in place before the click that opens a dialog, because
// the handler does the choosing while that dialog is open.
class WindowListTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

private slots:
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }

    // Three files chosen in one dialog are appended sorted by file name.
    void addFilesDialogAddsSortedByName() {
        const QString folder = env_->NewFolder(QStringLiteral("dialog"));
        // The files are made out of order, and the fourth is never chosen in the dialog, so it
        // must not turn up in the list.
        MakeFiles(folder, {QStringLiteral("b.jpg"), QStringLiteral("A.png"), QStringLiteral("c.PDF"),
                           QStringLiteral("其它.docx")});
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        ModalWatcher watcher;
        QString title;
        QStringList filters;
        watcher.onFileDialog = [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            ChooseInFileDialog(dialog, folder, {QStringLiteral("b.jpg"), QStringLiteral("A.png"), QStringLiteral("c.PDF")});
        };
        Click(window, 1002);
        QCOMPARE(title, QStringLiteral("选择要转换的文件"));
        QCOMPARE(filters.size(), qsizetype(8));
        QVERIFY(filters[0].startsWith(QStringLiteral("支持的文件 (*.jpg *.JPG *.jpeg *.JPEG")));
        QVERIFY(filters[0].endsWith(QStringLiteral("*.pdf *.PDF)")));
        QCOMPARE(filters[3], QStringLiteral("RTF文件 (*.rtf *.RTF)"));
        QCOMPARE(filters[4], QStringLiteral("文本文件 (*.txt *.TXT)"));
        QCOMPARE(filters[5], QStringLiteral("PPT文件 (*.ppt *.PPT *.pptx *.PPTX)"));
        // "*.*" would hide names without a dot.
        QCOMPARE(filters[7], QStringLiteral("所有文件 (*)"));
        QCOMPARE(Rows(Control<QListWidget>(window, 1001)),
                 QStringList({folder + "/A.png", folder + "/b.jpg", folder + "/c.PDF"}));
        QCOMPARE(Status(window), QStringLiteral("已添加 3 个文件，列表共 3 个"));

        // The same files again add nothing.
        Click(window, 1002);
        // The handler is still set, so this click chooses the same three paths; the size stays 3
        // and only the status text changes.
        QCOMPARE(window.List().Size(), std::size_t(3));
        QCOMPARE(Status(window), QStringLiteral("没有新增文件（已在列表中，或不是支持的类型）"));

        // A cancelled dialog changes nothing.
        watcher.onFileDialog = nullptr;
        Click(window, 1002);
        QCOMPARE(window.List().Size(), std::size_t(3));
        QCOMPARE(Status(window), QStringLiteral("没有新增文件（已在列表中，或不是支持的类型）"));
    }

    // 图1 … 图12, scan9, scan10 and Scan11 come in natural order whether
    // the folder is added or its files are chosen in the dialog.
    void naturalOrderByFolderAndByDialog() {
        const QString folder = env_->NewFolder(QStringLiteral("natural"));
        // Plain character order would fail here: it puts Scan11 first, as S sorts before s, and
        // scan10 before scan9, as 1 sorts before 9. Natural order ignores case and compares 9, 10
        // and 11 as numbers.
        QStringList names = {QStringLiteral("Scan11.pdf"), QStringLiteral("scan10.pdf"), QStringLiteral("scan9.pdf")};
        for (int i = 12; i >= 1; --i) names << QStringLiteral("图%1.pdf").arg(i);
        MakeFiles(folder, names);
        QStringList natural = {folder + "/scan9.pdf", folder + "/scan10.pdf", folder + "/Scan11.pdf"};
        for (int i = 1; i <= 12; ++i) natural << folder + QStringLiteral("/图%1.pdf").arg(i);

        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        ModalWatcher watcher;
        watcher.onFileDialog = [&](QFileDialog* dialog) { ChooseInFileDialog(dialog, folder); };
        Click(window, 1003);
        QCOMPARE(Rows(Control<QListWidget>(window, 1001)), natural);
        // Without this clear the dialog pass would add nothing, the 15 files being listed already,
        // and the check below would only see the folder's order again.
        Click(window, 1005);
        watcher.onFileDialog = [&](QFileDialog* dialog) { ChooseInFileDialog(dialog, folder, names); };
        Click(window, 1002);
        QCOMPARE(Rows(Control<QListWidget>(window, 1001)), natural);
    }

    void addFolderDialogTakesConvertibleFilesOnly() {
        const QString folder = env_->NewFolder(QStringLiteral("folder"));
        // x.zip has no convertible type and must be left out, and c.jpg in the subfolder below
        // shows that only the folder's own level is read.
        MakeFiles(folder, {QStringLiteral("notes.txt"), QStringLiteral("B.PNG"), QStringLiteral("a.jpg"),
                           QStringLiteral("x.zip")});
        QDir().mkpath(folder + "/sub");
        MakeFiles(folder + "/sub", {QStringLiteral("c.jpg")});
        const QString empty = env_->NewFolder(QStringLiteral("nothing"));
        // The folder is not empty on disk, but its one file is of no convertible type, which must
        // count as nothing found.
        MakeFiles(empty, {QStringLiteral("readme.md")});

        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        ModalWatcher watcher;
        QString title;
        QString chosen = folder;
        watcher.onFileDialog = [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            ChooseInFileDialog(dialog, chosen);
        };
        Click(window, 1003);
        QCOMPARE(title, QStringLiteral("选择文件夹（只取其中可转换的文件）"));
        // Case is ignored in the order: by character codes B.PNG (66) would come before a.jpg
        // (97).
        QCOMPARE(Rows(Control<QListWidget>(window, 1001)),
                 QStringList({folder + "/a.jpg", folder + "/B.PNG", folder + "/notes.txt"}));
        QCOMPARE(Status(window), QStringLiteral("已添加 3 个文件，列表共 3 个"));

        chosen = empty;
        Click(window, 1003);
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].title, QStringLiteral("提示"));
        QCOMPARE(watcher.Seen()[0].text, QStringLiteral("该文件夹中没有可转换的文件。"));
        QCOMPARE(watcher.Seen()[0].icon, QMessageBox::Information);
        QCOMPARE(Status(window), QStringLiteral("已添加 3 个文件，列表共 3 个"));  // unchanged
        QCOMPARE(window.List().Size(), std::size_t(3));
    }

    // Each row gives the selected rows, the button to click, the expected order as one letter per
    // file, and the rows that must be selected afterwards. The list starts as ABCDE, so "B D up"
    // selects rows 1 and 3, B passes A, D passes C, and BADCE leaves them at rows 0 and 2.
    void moveKeepsTheSelection_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::newRow("B D up") << QList<int>{1, 3} << 1006 << "BADCE" << QList<int>{0, 2};
        QTest::newRow("B D down") << QList<int>{1, 3} << 1007 << "ACBED" << QList<int>{2, 4};
        // A is at the top already and stays, while C still passes B, giving ACBDE with rows 0 and
        // 1 selected.
        QTest::newRow("A C up") << QList<int>{0, 2} << 1006 << "ACBDE" << QList<int>{0, 1};
        // E has no row below it, and D must not pass the selected E, so neither moves and the
        // selection stays.
        QTest::newRow("D E down") << QList<int>{3, 4} << 1007 << "ABCDE" << QList<int>{3, 4};
        QTest::newRow("B D top") << QList<int>{1, 3} << 1008 << "BDACE" << QList<int>{0, 1};
        QTest::newRow("B D bottom") << QList<int>{1, 3} << 1009 << "ACEBD" << QList<int>{3, 4};
        QTest::newRow("nothing selected") << QList<int>{} << 1006 << "ABCDE" << QList<int>{};
    }
    void moveKeepsTheSelection() {
        QFETCH(QList<int>, selected);
        QFETCH(int, button);
        QFETCH(QString, order);
        QFETCH(QList<int>, selectedAfter);
        QStringList paths;
        for (QChar letter : QStringLiteral("ABCDE")) paths << QStringLiteral("/data/%1.pdf").arg(letter);
        MainWindow window{WithFiles(paths)};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        auto* list = Control<QListWidget>(window, 1001);
        SelectRows(list, selected);
        // Checked before the click, so that a selection that failed to take is not mistaken for a
        // fault of the move.
        QCOMPARE(SelectedRows(list), selected);
        Click(window, button);
        QStringList expected;
        for (QChar letter : order) expected << QStringLiteral("/data/%1.pdf").arg(letter);
        QCOMPARE(Rows(list), expected);
        QCOMPARE(SelectedRows(list), selectedAfter);
    }

    // Remove takes the selected rows away and clear takes everything, without
    // asking and leaving no row selected; each says so in the status line,
    // so that no count shown there is out of date. Moves leave it alone.
    void listCommandsKeepTheStatusLineTrue() {
        const QString folder = env_->NewFolder(QStringLiteral("count"));
        const QStringList files = MakeFiles(folder, {"1.pdf", "2.pdf", "3.pdf", "4.pdf"});
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        auto* list = Control<QListWidget>(window, 1001);
        const auto drag = FileDrag(files);
        // A list widget gets its drag and drop events at the viewport, so the drop is sent there.
        SendDrop(list->viewport(), drag.get());
        QCoreApplication::processEvents();
        QCOMPARE(Status(window), QStringLiteral("已添加 4 个文件，列表共 4 个"));
        SelectRows(list, {0, 2});
        Click(window, 1004);
        QCOMPARE(Rows(list), QStringList({files[1], files[3]}));
        QVERIFY(SelectedRows(list).isEmpty());
        QCOMPARE(Status(window), QStringLiteral("已移除 2 个文件，列表共 2 个"));
        Click(window, 1004);  // nothing selected: nothing happens
        QCOMPARE(Rows(list), QStringList({files[1], files[3]}));
        // Row 1 is now files[3], the last of the two left. Moving it to the top changes the order
        // but not the count, so the text from the removal still holds.
        SelectRows(list, {1});
        Click(window, 1008);
        QCOMPARE(Status(window), QStringLiteral("已移除 2 个文件，列表共 2 个"));
        Click(window, 1005);
        QCOMPARE(list->count(), 0);
        QVERIFY(window.List().Empty());
        QCOMPARE(Status(window), QStringLiteral("就绪：拖入文件或点击“添加文件”"));
    }

    // 置底 and 置顶 bring the moved row into view in a long list.
    void topAndBottomScrollTheMovedRowIntoView() {
        QStringList paths;
        for (int i = 0; i < 200; ++i) paths << QStringLiteral("/data/%1.pdf").arg(i, 3, 10, QChar(u'0'));
        MainWindow window{WithFiles(paths)};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        auto* list = Control<QListWidget>(window, 1001);
        // The whole row has to lie within the viewport; one cut off at the edge does not count as
        // visible.
        auto visible = [list](int row) { return list->viewport()->rect().contains(list->visualItemRect(list->item(row))); };
        SelectRows(list, {3});
        Click(window, 1009);
        QCOMPARE(list->item(199)->text(), QStringLiteral("/data/003.pdf"));
        QVERIFY(visible(199));
        // Shows that the list is too long to have both ends in view, without which the checks on
        // rows 199 and 0 would prove nothing about scrolling.
        QVERIFY(!visible(0));
        // No row is selected anew: this works only because the move to the bottom kept 003.pdf
        // selected at row 199.
        Click(window, 1008);
        QCOMPARE(list->item(0)->text(), QStringLiteral("/data/003.pdf"));
        QVERIFY(visible(0));
    }

    // The restore appends in saved order and drops only exact repeats: Linux
    // tells Report.pdf from REPORT.pdf, and É from é.
    void restoreDropsExactRepeatsOnly() {
        // Six paths go in and only the second /d/Report.pdf repeats an earlier one exactly, so
        // five remain. The window is never shown: the constructor alone fills the rows and the
        // status line.
        MainWindow window{WithFiles({"/d/Report.pdf", "/d/z.pdf", "/d/REPORT.pdf", "/d/Report.pdf", "/d/É.pdf",
                                     "/d/é.pdf"})};
        QCOMPARE(Rows(Control<QListWidget>(window, 1001)),
                 QStringList({"/d/Report.pdf", "/d/z.pdf", "/d/REPORT.pdf", "/d/É.pdf", "/d/é.pdf"}));
        QCOMPARE(Status(window), QStringLiteral("已恢复上次的 5 个文件（如不需要，点“清空列表”）"));

        MainWindow fresh{AppSettings{}};
        QCOMPARE(Status(fresh), QStringLiteral("就绪：拖入文件或点击“添加文件”"));
    }

    // Converting with an empty list must stop at one warning box: no job runs, and the button
    // stays enabled so the user can add files and try again.
    void convertWithEmptyListWarns() {
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        ModalWatcher watcher;
        Click(window, 1013);
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].title, QStringLiteral("提示"));
        QCOMPARE(watcher.Seen()[0].text, QStringLiteral("请先添加需要转换的文件！"));
        QCOMPARE(watcher.Seen()[0].icon, QMessageBox::Warning);
        QVERIFY(!window.Busy());
        QVERIFY(Control(window, 1013)->isEnabled());
    }
};

QTEST_MAIN(WindowListTest)
#include "window_list_test.moc"
