// A whole session: settings written when the window closes and read back at
// the next start, closing refused while a job runs, and a real conversion
// started with the convert button.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

#include "app/app_events.h"
#include "window/settings_file.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// An item view receives its drag events at the viewport, so the drop goes there and not to the
// list widget itself. The drag data is owned here and lives until the posted events have run,
// after which the caller can read the list.
void DropOnList(const MainWindow& window, const QStringList& paths) {
    const auto data = FileDrag(paths);
    SendDrop(Control<QListWidget>(window, 1001)->viewport(), data.get());
    QCoreApplication::processEvents();
}

// Asks for the path at each call instead of keeping it in a constant, so that nothing asks before
// initTestCase has set up env_.
QString Ini() { return QString::fromStdU16String(SettingsFilePath()); }

}  // namespace

// The tests drive a real MainWindow through its controls' numeric ids. They fill the list by a
// drop or through AppSettings, show the window, click, and let the event loop run until Busy() is
// false. ModalWatcher records and answers the boxes meanwhile, since a modal box would otherwise
// hold up the test. The windows share one settings file, so a test that reads settings back must
// close its window first.
class WindowSessionTest : public QObject {
    Q_OBJECT

private:
    // Made in initTestCase, when the application object already exists, and shared by the tests.
    // That is why each of them asks NewFolder for a different name.
    std::unique_ptr<PrivateEnvironment> env_;

private slots:
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }
    // Runs before each test function, so no test starts with a list saved by another, and a
    // settings file found later was written by that test. Removing a file that is not there merely
    // returns false.
    void init() { QFile::remove(Ini()); }

    // 600 files at close: the first 500 are saved, with the options and the
    // window's place, and the next start brings them back.
    void closeSavesAndTheNextStartRestores() {
        const QString folder = env_->NewFolder(QStringLiteral("six-hundred"));
        QStringList names;
        // Padding to three digits (7 gives 文件007.pdf) makes text order and number order the same,
        // which the comparison with the first 500 paths below depends on.
        for (int i = 0; i < 600; ++i) names << QStringLiteral("文件%1.pdf").arg(i, 3, 10, QChar(u'0'));
        const QStringList paths = MakeFiles(folder, names);
        {
            MainWindow window{AppSettings{}};
            window.move(30, 20);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
            DropOnList(window, {folder});
            // The list itself holds 600 entries; the cut to 500 shows up in what is saved.
            QCOMPARE(window.List().Size(), std::size_t(600));
            Control<QCheckBox>(window, 1010)->click();
            Control<QLineEdit>(window, 1012)->setText(QStringLiteral("年终汇总"));
            // close() returns true when the window accepted the close event. The block then ends,
            // so the window is destroyed before the file is read.
            QVERIFY(window.close());
        }
        // Reads the raw keys without LoadSettings, so that a mistake made alike in saving and
        // loading would still show.
        QSettings ini(Ini(), QSettings::IniFormat);
        QCOMPARE(ini.value("Files/Count").toString(), QStringLiteral("500"));
        QCOMPARE(ini.value("Window/Valid").toString(), QStringLiteral("1"));

        const AppSettings loaded = LoadSettings();
        // The saved part is 文件000.pdf to 文件499.pdf, in list order.
        QVERIFY(loaded.files == ToPaths(paths.mid(0, 500)));
        QVERIFY(loaded.valid);
        QCOMPARE(QPoint(loaded.left, loaded.top), QPoint(30, 20));
        // This window is never shown: the list, the options and the status text must already be in
        // place after construction.
        MainWindow again{loaded};
        QCOMPARE(again.List().Size(), std::size_t(500));
        QVERIFY(Control<QCheckBox>(again, 1010)->isChecked());
        QCOMPARE(Control<QLineEdit>(again, 1012)->text(), QStringLiteral("年终汇总"));
        QCOMPARE(Status(again), QStringLiteral("已恢复上次的 500 个文件（如不需要，点“清空列表”）"));
    }

    // Ten entries, then three: the keys of entries four to ten go; an empty
    // merge name comes back as the default.
    void shrunkListLeavesNoStaleKeys() {
        const QString folder = env_->NewFolder(QStringLiteral("ten"));
        QStringList names;
        for (int i = 0; i < 10; ++i) names << QStringLiteral("f%1.pdf").arg(i);
        const QStringList paths = MakeFiles(folder, names);
        {
            AppSettings settings;
            settings.files = ToPaths(paths);
            MainWindow window{settings};
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
            QVERIFY(window.close());
        }
        // The reader is a temporary, so the test holds no QSettings object on the file while the
        // next window saves to it.
        QCOMPARE(QSettings(Ini(), QSettings::IniFormat).value("Files/Count").toString(), QStringLiteral("10"));
        {
            MainWindow window{LoadSettings()};
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
            auto* list = Control<QListWidget>(window, 1001);
            // Rows count from 0, so 3 to 9 are the fourth to the tenth entry. Each call adds to
            // the selection, and the one click on 1004 must remove all seven, leaving three.
            for (int row = 3; row < 10; ++row) list->item(row)->setSelected(true);
            Click(window, 1004);
            Control<QLineEdit>(window, 1012)->clear();
            QVERIFY(window.close());
        }
        QSettings ini(Ini(), QSettings::IniFormat);
        ini.beginGroup("Files");
        QStringList keys = ini.childKeys();
        // Sorted because the comparison is exact and depends on order; a leftover File4 would make
        // the list longer and fail it.
        keys.sort();
        QCOMPARE(keys, QStringList({"Count", "File1", "File2", "File3"}));
        ini.endGroup();
        // The default is filled in on loading, not on saving. QString() equals any empty string,
        // so this holds for an empty value and for an absent key.
        QCOMPARE(ini.value("Options/MergeName").toString(), QString());
        const AppSettings loaded = LoadSettings();
        QVERIFY(loaded.files == ToPaths(paths.mid(0, 3)));
        QCOMPARE(loaded.options.mergeName, std::u16string(u"转换结果"));
        MainWindow again{loaded};
        QCOMPARE(Control<QLineEdit>(again, 1012)->text(), QStringLiteral("转换结果"));
    }

    // While the job runs the convert button cancels and the list cannot be
    // edited; closing asks first, and 否 keeps the window and the job. The
    // summary ends the busy state, and then closing works.
    void closingWhileAJobRunsAsksFirst() {
        const QString folder = env_->NewFolder(QStringLiteral("busy"));
        const QString input = folder + "/只有PDF.pdf";
        WriteFile(input, MinimalPdf());
        AppSettings settings;
        settings.files = {input.toStdU16String()};
        MainWindow window{settings};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        ModalWatcher watcher;
        // Set before close() is called: the question is modal, and the test cannot act while it is
        // open.
        watcher.answers = {QStringLiteral("否")};
        Click(window, 1013);
        // The click returns while the job is still going, so the busy state can be examined from
        // here on.
        QVERIFY(window.Busy());
        QCOMPARE(Control<QPushButton>(window, 1013)->text(), QStringLiteral("取消转换"));
        QVERIFY(Control(window, 1013)->isEnabled());
        // 1013 is left out because it stays enabled as the cancel button; the same list after the
        // job includes it.
        for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}) QVERIFY(!Control(window, id)->isEnabled());
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        // A refused close must not save. init() removed the file, so its absence proves that
        // nothing was written.
        QVERIFY(!QFile::exists(Ini()));
        // The macro keeps the event loop running while it waits, which lets the end of the job
        // reach the window.
        QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), kEventBoundMs);
        QCOMPARE(Control<QPushButton>(window, 1013)->text(), QStringLiteral("一键转换为PDF"));
        for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1013}) QVERIFY(Control(window, id)->isEnabled());
        QCOMPARE(Status(window), QStringLiteral("就绪"));

        const auto& seen = watcher.Seen();
        QCOMPARE(seen.size(), std::size_t(2));
        QVERIFY(watcher.SawText(QStringLiteral("正在转换，是否取消并退出？")));
        // The boxes are told apart by their text, not their index, so the check does not depend on
        // which was recorded first.
        for (const SeenBox& box : seen) {
            if (box.text == QStringLiteral("正在转换，是否取消并退出？")) {
                QCOMPARE(box.title, QStringLiteral("提示"));
                QCOMPARE(box.icon, QMessageBox::Question);
                QCOMPARE(box.buttons, QStringList({QStringLiteral("是"), QStringLiteral("否")}));
            } else {
                // Only PDF inputs without merging: nothing to write.
                QCOMPARE(box.title, QStringLiteral("转换完成"));
                QCOMPARE(box.text, QStringLiteral("全部转换成功，共 0 个文件。"));
            }
        }
        QVERIFY(window.close());
        QVERIFY(QFile::exists(Ini()));
    }

    // Two PDF inputs merged under a Chinese name: the summary box shows the
    // job's own text and the merged file is where it says.
    void realMergeFromTheConvertButton() {
        const QString folder = env_->NewFolder(QStringLiteral("merge"));
        const QStringList inputs = {folder + "/第一章.pdf", folder + "/第二章.pdf"};
        for (const QString& input : inputs) WriteFile(input, MinimalPdf());
        AppSettings settings;
        settings.files = ToPaths(inputs);
        settings.options.merge = true;
        settings.options.mergeName = u"测试合并";
        MainWindow window{settings};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        ModalWatcher watcher;
        Click(window, 1013);
        // Read straight after the click, before the wait below lets the window show the job's
        // progress.
        QCOMPARE(Status(window), QStringLiteral("正在处理，请稍候..."));
        QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), kEventBoundMs);
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        const SeenBox& summary = watcher.Seen()[0];
        const QString output = folder + "/测试合并_合并.pdf";
        QCOMPARE(summary.title, QStringLiteral("合并完成"));
        // Two inputs of one page each give 2 pages and 2 bookmarks.
        QCOMPARE(summary.text, QStringLiteral("已生成：\n%1\n\n共 2 页 / 2 个书签（并入 2 个文件）").arg(output));
        QCOMPARE(summary.icon, QMessageBox::Information);
        QFile merged(output);
        QVERIFY(merged.open(QIODevice::ReadOnly));
        QVERIFY(merged.readAll().startsWith("%PDF-1.4"));
        QCOMPARE(Status(window), QStringLiteral("就绪"));
        // The job's temporary folder is gone.
        QCOMPARE(QDir(env_->Root() + "/tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // An input that vanished after it was listed fails in the job; the list
    // keeps every entry and the window is ready for the next job.
    void vanishedInputKeepsTheList() {
        const QString folder = env_->NewFolder(QStringLiteral("vanished"));
        const QStringList inputs = {folder + "/a.pdf", folder + "/b.pdf"};
        for (const QString& input : inputs) WriteFile(input, MinimalPdf());
        AppSettings settings;
        settings.files = ToPaths(inputs);
        settings.options.merge = true;
        MainWindow window{settings};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        // Removed after the window has listed it and before the click, so it is the job that meets
        // the missing file.
        QFile::remove(inputs[0]);
        ModalWatcher watcher;
        Click(window, 1013);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), kEventBoundMs);
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        // One readable input is enough for a merge, so the title reports completion and the
        // skipped file appears in the text. No merge name was set, hence the default in the
        // output's name.
        QCOMPARE(watcher.Seen()[0].title, QStringLiteral("合并完成"));
        QVERIFY(watcher.Seen()[0].text.contains(QStringLiteral("有 1 个文件无法解析，已跳过")));
        QVERIFY(QFile::exists(folder + "/转换结果_合并.pdf"));
        // Compared with both inputs, including the deleted one: a failed file is not taken off the
        // list.
        QCOMPARE(Rows(Control<QListWidget>(window, 1001)), inputs);
        QVERIFY(Control(window, 1013)->isEnabled());
    }

    // The status line shows file names as they are, never as markup.
    void statusLineIsPlainText() {
        const QString folder = env_->NewFolder(QStringLiteral("markup"));
        const QStringList inputs = MakeFiles(folder, {"<b>a.zip"});
        MainWindow window{WithFiles(inputs)};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        // A QLabel's default format guesses, and could take a name containing <b> for rich text.
        QCOMPARE(Control<QLabel>(window, 1014)->textFormat(), Qt::PlainText);
        QStringList seen;
        struct Recorder : QObject {
            QStringList* seen = nullptr;
            const MainWindow* window = nullptr;
            bool eventFilter(QObject*, QEvent* event) override {
                // An event filter sees the event before the window does, so the status line still
                // holds the last progress text, which 就绪 replaces afterwards.
                if (event->type() == AppEventType(WM_APP_JOB_DONE)) *seen << Status(*window);
                // Returning true would swallow the event, and the window would not learn that its
                // job had ended.
                return false;
            }
        } recorder;
        recorder.seen = &seen;
        recorder.window = &window;
        // Installed after both pointers are set, since the filter dereferences them.
        window.installEventFilter(&recorder);
        ModalWatcher watcher;
        Click(window, 1013);
        QTRY_VERIFY(!window.Busy());
        // Exactly one entry: the done event arrives once, and the name keeps its <b> as typed.
        QCOMPARE(seen, QStringList({QStringLiteral("正在转换 (1/1)：<b>a.zip")}));
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].title, QStringLiteral("转换失败"));
        QCOMPARE(Status(window), QStringLiteral("就绪"));
    }
};

QTEST_MAIN(WindowSessionTest)
#include "window_session_test.moc"
