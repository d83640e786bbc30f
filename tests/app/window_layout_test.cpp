// The window as it first appears: title, fixed size, the sixteen controls
// with their texts and places in creation (and Tab) order, the list's
// behaviour, the always-on-top option, the font and the icon.
#include <QComboBox>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

#include "app/app_icon.h"
#include "app/ui_font.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

// Builds real main windows from an AppSettings value and reads back what a user would see or reach
// by key and mouse. Tests find a control through its number, with the Control helper or the object
// name "control" plus that number, so geometry, text, enabled state and focus are all checked
// against the same ids. Qt Test runs the private slots in declaration order, and each window test
// builds its own windows, so no widget state passes from one to the next. What they share is the
// environment made in initTestCase. The last two tests need no window and check the font and icon
// functions directly.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private:
    // Empty until initTestCase fills it, then kept until the test object goes. The output settings
    // test takes its folders from it.
    std::unique_ptr<PrivateEnvironment> env_;

private slots:
    // Qt Test calls this once, before the first test, so the environment stands before any
    // MainWindow is constructed.
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }

    // It opens at the table's 780 x 612 (the first window's 780 x 580 and the
    // row of the output settings) and can be enlarged or maximised: the list
    // takes the extra room, the rows below it stay at the bottom.
    void windowOpensAtTheTableSizeAndGrows() {
        MainWindow window{AppSettings{}};
        window.show();
        // Geometry is compared only after the window is exposed; a failed wait ends the test here.
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvel PDF工具"));
        QCOMPARE(window.size(), QSize(780, 612));
        QCOMPARE(window.minimumSize(), QSize(780, 612));
        QVERIFY(window.maximumSize().width() > 2000);
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);

        window.resize(1100, 832);
        // The window system may answer a resize of a shown window later, so the size is polled
        // before the places are read.
        QTRY_COMPARE(window.size(), QSize(1100, 832));
        const struct {
            int id;
            QRect place;
        } grown[] = {
            {1002, {10, 12, 88, 28}},   {1009, {616, 12, 66, 28}},   {1001, {10, 50, 1060, 620}},
            {1010, {10, 682, 90, 24}},  {1012, {212, 682, 188, 24}}, {1013, {420, 680, 140, 30}},
            {1016, {572, 682, 100, 24}}, {1018, {90, 720, 110, 24}},  {1020, {292, 720, 290, 24}},
            {1021, {596, 720, 174, 24}}, {1014, {10, 754, 1060, 22}}, {1015, {10, 778, 1060, 22}},
        };
        for (const auto& control : grown) QCOMPARE(Control(window, control.id)->geometry(), control.place);
        window.resize(500, 300);  // not below the table's size
        // Qt bounds a resize by the minimum size, so 500 x 300 ends as 780 x 612.
        QCOMPARE(window.size(), QSize(780, 612));
        // Shrinking has to give back all the extra room: the list returns to its first place
        // instead of keeping its grown size.
        QCOMPARE(Control(window, 1001)->geometry(), QRect(10, 50, 740, 400));
    }

    // Compares the window's children one by one with a table. The position in the table matters as
    // much as the values, because QObject keeps children in the order they were added; a control
    // created earlier or later fails even if it looks the same on screen.
    void controlsInCreationOrder() {
        struct Expected {
            int id;
            // The exact class name from the meta-object. QCOMPARE compares C strings by content,
            // so a subclass with its own Q_OBJECT would not match.
            const char* type;
            QString text;
            QRect geometry;
        };
        // The Linux text: the office backend here is LibreOffice.
        const QString hint = QStringLiteral(
            "支持：图片 / Word / RTF / 文本 / PowerPoint / PDF；Word、PPT 转换需要本机已安装 LibreOffice。");
        const std::vector<Expected> expected = {
            {1002, "QPushButton", QStringLiteral("添加文件"), {10, 12, 88, 28}},
            {1003, "QPushButton", QStringLiteral("添加文件夹"), {104, 12, 88, 28}},
            {1004, "QPushButton", QStringLiteral("移除选中"), {198, 12, 88, 28}},
            {1005, "QPushButton", QStringLiteral("清空列表"), {292, 12, 88, 28}},
            {1006, "QPushButton", QStringLiteral("上移"), {400, 12, 66, 28}},
            {1007, "QPushButton", QStringLiteral("下移"), {472, 12, 66, 28}},
            {1008, "QPushButton", QStringLiteral("置顶"), {544, 12, 66, 28}},
            {1009, "QPushButton", QStringLiteral("置底"), {616, 12, 66, 28}},
            {1001, "QListWidget", QString(), {10, 50, 740, 400}},
            {1010, "QCheckBox", QStringLiteral("合并PDF"), {10, 462, 90, 24}},
            {1011, "QLabel", QStringLiteral("合并文件名："), {108, 466, 100, 20}},
            {1012, "QLineEdit", QStringLiteral("转换结果"), {212, 462, 188, 24}},
            {1013, "QPushButton", QStringLiteral("一键转换为PDF"), {420, 460, 140, 30}},
            {1016, "QCheckBox", QStringLiteral("窗口置顶"), {572, 462, 100, 24}},
            {1017, "QLabel", QStringLiteral("纸张大小："), {10, 504, 78, 20}},
            {1018, "QComboBox", QStringLiteral("原始尺寸"), {90, 500, 110, 24}},
            {1019, "QLabel", QStringLiteral("输出位置："), {212, 504, 78, 20}},
            {1020, "QComboBox", QStringLiteral("源文件旁"), {292, 500, 290, 24}},
            {1021, "QCheckBox", QStringLiteral("双面打印（奇数页起）"), {596, 500, 174, 24}},
            {1014, "QLabel", QStringLiteral("就绪：拖入文件或点击“添加文件”"), {10, 534, 740, 22}},
            {1015, "QLabel", hint, {10, 558, 740, 22}},
        };
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        QList<QWidget*> created;
        for (QObject* child : window.children()) {
            // The name prefix keeps out child widgets that are not numbered controls, which would
            // shift the indexes below.
            if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->objectName().startsWith("control")) {
                created << widget;
            }
        }
        // A wrong count leaves the test here, so the indexing in the loop stays in range.
        QCOMPARE(created.size(), qsizetype(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QWidget* widget = created[static_cast<qsizetype>(i)];
            const Expected& e = expected[i];
            QCOMPARE(widget->objectName(), QStringLiteral("control%1").arg(e.id));
            QCOMPARE(widget->metaObject()->className(), e.type);
            QCOMPARE(widget->geometry(), e.geometry);
            QVERIFY(widget->isVisible());
            // The merge name and the duplex box are used only when merging, which is off.
            QCOMPARE(widget->isEnabled(), e.id != 1012 && e.id != 1021);
            // Every button, option, the list and the edit explain themselves.
            const bool plainText = e.id == 1011 || e.id == 1014 || e.id == 1015 || e.id == 1017 || e.id == 1019;
            // Checks both directions: the five plain labels must have no tooltip, and every other
            // control must have one.
            QVERIFY2(widget->toolTip().isEmpty() == plainText, qPrintable(widget->objectName()));
            // Each kind of control keeps its text under a different getter. At most one cast
            // matches; push buttons and checkboxes both go through QAbstractButton. The list
            // matches none, so its text stays empty, as the table expects.
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
            if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
            if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
            if (auto* combo = qobject_cast<QComboBox*>(widget)) text = combo->currentText();
            QCOMPARE(text, e.text);
        }
        // In a dialog, Enter can press a default or auto-default button while the focus is
        // elsewhere, so both flags must be off on every push button.
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
    }

    // Tab walks the buttons, the list, the checkboxes and the edit in creation
    // order and comes round again; Shift+Tab goes back.
    void tabFollowsCreationOrder() {
        AppSettings merging;
        merging.options.merge = true;  // the edit takes the focus only when merging
        MainWindow window{merging};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        // QApplication::focusWidget() is null unless a window of the program is active, and the
        // loop below sends its keys to that widget.
        QApplication::setActiveWindow(&window);
        Control(window, 1002)->setFocus(Qt::TabFocusReason);
        // The stops after 1002, ending with 1002 again to prove the wrap. The labels 1011, 1017,
        // 1019, 1014 and 1015 are not stops. 1021 is one here because merging also enables the
        // duplex box.
        const QList<int> order = {1003, 1004, 1005, 1006, 1007, 1008, 1009, 1001, 1010, 1012,
                                  1013, 1016, 1018, 1020, 1021, 1002};
        for (int id : order) {
            // The key goes to whatever has the focus now, so each step starts from the stop
            // checked just before it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("control%1").arg(id));
        }
        // The focus is back on 1002, so one step backwards must wrap the other way, to the last
        // stop, 1021.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("control1021"));
    }

    // Extended selection, paths shown whole, and a horizontal scroll range
    // that follows the longest row: none for short paths, up to the end of
    // the longest path otherwise.
    void listScrollRangeFollowsTheLongestRow() {
        AppSettings settings;
        settings.files = {u"/data/短.pdf", u"/data/b.pdf"};
        MainWindow window{settings};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        auto* list = Control<QListWidget>(window, 1001);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(Rows(list), QStringList({QStringLiteral("/data/短.pdf"), QStringLiteral("/data/b.pdf")}));
        QTRY_COMPARE(list->horizontalScrollBar()->maximum(), 0);

        const QString longest = QStringLiteral("/data/") + QString(120, u'长') + QStringLiteral(".pdf");
        AppSettings longer;
        // The long path sits between two short ones, so a range taken from just the first or last
        // row would fail.
        longer.files = {u"/data/短.pdf", longest.toStdU16String(), u"/data/b.pdf"};
        MainWindow wide{longer};
        wide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wide, kEventBoundMs));
        auto* wideList = Control<QListWidget>(wide, 1001);
        const int textWidth = wideList->fontMetrics().horizontalAdvance(longest);
        QTRY_VERIFY(wideList->horizontalScrollBar()->maximum() > 0);
        // The scroll maximum is the content width less the visible width, so adding the viewport
        // back gives the right edge that can be reached. With a text 1900 wide, a viewport of 738
        // and a maximum of 1170, the reach is 1908: 8 past the text, within the 40 allowed for
        // margins.
        const int reach = wideList->horizontalScrollBar()->maximum() + wideList->viewport()->width();
        QVERIFY2(reach >= textWidth && reach <= textWidth + 40, qPrintable(QString::number(reach - textWidth)));
    }

    // The name field takes input only while merging is on; the list and the
    // field have names for screen readers.
    void mergeNameFollowsTheMergeOption() {
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        auto* name = Control<QLineEdit>(window, 1012);
        QVERIFY(!name->isEnabled());
        QTest::mouseClick(Control<QCheckBox>(window, 1010), Qt::LeftButton);
        QVERIFY(name->isEnabled());
        QTest::mouseClick(Control<QCheckBox>(window, 1010), Qt::LeftButton);
        QVERIFY(!name->isEnabled());
        QCOMPARE(name->accessibleName(), QStringLiteral("合并文件名"));
        QCOMPARE(Control(window, 1001)->accessibleName(), QStringLiteral("文件列表"));
        AppSettings merging;
        merging.options.merge = true;
        // The temporary window lives until the end of the full expression, so the control is still
        // there when isEnabled() runs. The window is never shown: the saved option must take
        // effect on construction.
        QVERIFY(Control(MainWindow{merging}, 1012)->isEnabled());
    }

    // The row of the output settings shows the saved options and hands them
    // to the job: the paper's three sizes, the output place that picks a
    // folder (a cancelled dialog keeps the place), the duplex box that counts
    // only when merging.
    void outputSettingsRowShowsAndGivesTheOptions() {
        const QString out = env_->NewFolder(QStringLiteral("out"));
        const QString other = env_->NewFolder(QStringLiteral("other"));
        // Merge, paper and folder are set away from what a window with default settings shows, so
        // a control that ignored its saved value would be noticed.
        AppSettings saved;
        saved.options.merge = true;
        saved.options.paperSize = PaperSize::Letter;
        saved.options.outputFolder = out.toStdU16String();
        saved.options.oddStart = true;
        MainWindow window{saved};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        auto* paper = Control<QComboBox>(window, 1018);
        auto* place = Control<QComboBox>(window, 1020);
        auto* duplex = Control<QCheckBox>(window, 1021);
        QStringList paperItems, placeItems;
        for (int i = 0; i < paper->count(); ++i) paperItems << paper->itemText(i);
        for (int i = 0; i < place->count(); ++i) placeItems << place->itemText(i);
        QCOMPARE(paperItems, QStringList({"原始尺寸", "A4", "Letter"}));
        QCOMPARE(paper->currentText(), QStringLiteral("Letter"));
        // A saved folder gets its own entry between the two fixed ones, so index 0 is beside the
        // source, 1 the folder and 2 the entry that opens the dialog.
        QCOMPARE(placeItems, QStringList({"源文件旁", out, "选择文件夹…"}));
        QCOMPARE(place->currentIndex(), 1);
        QVERIFY(duplex->isChecked() && duplex->isEnabled());
        // Nothing has been touched yet, so the options must come back exactly as they were given.
        QCOMPARE(window.Options(), saved.options);

        ModalWatcher watcher;
        QString title;
        watcher.onFileDialog = [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            ChooseInFileDialog(dialog, other);
        };
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user. The
        // test therefore sets the index first and then emits the signal, as a real pick would.
        place->setCurrentIndex(2);
        emit place->activated(2);
        QCOMPARE(title, QStringLiteral("选择输出文件夹"));
        QCOMPARE(place->currentText(), other);
        watcher.onFileDialog = nullptr;  // cancelled
        place->setCurrentIndex(2);
        emit place->activated(2);
        // The picker entry must not stay selected after a cancel; the box goes back to the folder
        // chosen before.
        QCOMPARE(place->currentText(), other);
        place->setCurrentIndex(0);
        emit place->activated(0);
        paper->setCurrentIndex(1);
        // Merging was on in the saved options, so this click turns it off, and the duplex box must
        // follow at once.
        QTest::mouseClick(Control<QCheckBox>(window, 1010), Qt::LeftButton);
        QVERIFY(!duplex->isEnabled());
        const JobOptions chosen = window.Options();
        QCOMPARE(chosen.paperSize, PaperSize::A4);
        QVERIFY(chosen.outputFolder.empty());
        // Snapshot() must carry the same choices as Options(): the new paper, and an empty folder
        // for the place beside the source.
        QCOMPARE(window.Snapshot().options.paperSize, PaperSize::A4);
        QVERIFY(window.Snapshot().options.outputFolder.empty());
    }

    void alwaysOnTopFollowsTheCheckbox() {
        MainWindow window{AppSettings{}};
        window.move(40, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        // Read back rather than assumed to be (40, 30), since a window manager may place the
        // window elsewhere.
        const QPoint where = window.pos();
        auto* check = Control<QCheckBox>(window, 1016);
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        // Changing the flags of a shown window hides it in Qt, so the window has to be shown again
        // and keep its place. Both are checked after switching on, visibility again after
        // switching off.
        QVERIFY(window.isVisible());
        QCOMPARE(window.pos(), where);
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(window.isVisible());

        AppSettings restored;
        restored.alwaysOnTop = true;
        restored.options.merge = true;
        restored.options.mergeName = u"季度汇总";
        // Never shown: the flag, both checkboxes and the name must already be right after
        // construction.
        MainWindow again{restored};
        QVERIFY(again.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(Control<QCheckBox>(again, 1016)->isChecked());
        QVERIFY(Control<QCheckBox>(again, 1010)->isChecked());
        QCOMPARE(Control<QLineEdit>(again, 1012)->text(), QStringLiteral("季度汇总"));
    }

    void uiFontPrefersTheNamedFacesThenAnInstalledCjkFont() {
        const QStringList candidates = UiFontCandidates();
        QCOMPARE(candidates.mid(0, 2), QStringList({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("微软雅黑")}));
        const QStringList installed = QFontDatabase::families();
        // Finds the expected face separately from MakeUiFont: the first candidate in order that is
        // installed, whatever its letter case. The check of the two leading names above runs even
        // where none is installed and the rest is skipped.
        QString first;
        for (const QString& family : candidates) {
            if (installed.contains(family, Qt::CaseInsensitive)) {
                first = family;
                break;
            }
        }
        if (first.isEmpty()) QSKIP("no CJK font installed");
        const QFont font = MakeUiFont();
        QCOMPARE(font.families().front(), first);
        // A size set in points would read as -1 here, so this also proves the font is sized in
        // pixels.
        QCOMPARE(font.pixelSize(), 15);
    }

    void iconHasEverySize() {
        const QIcon icon = AppIcon();
        for (int size : {16, 20, 24, 32, 40, 48, 64, 128, 256}) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            // Loads the resource itself as well as asking the icon. A missing or unreadable file
            // gives a null image of size 0 x 0, which the size check catches.
            const QImage image(QStringLiteral(":/icons/quillet-%1.png").arg(size));
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY(image.hasAlphaChannel());
        }
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The moc file is
// included because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
