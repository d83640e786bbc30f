// Files and folders dragged onto the window and onto the list: what is
// accepted, the light-yellow tint while a drag hovers, the one posted event
// per drop and what the window makes of it.
#include <QLabel>
#include <QtTest>

#include "app/app_events.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// Records the drop events that reach the window, before the window handles them.
class DropRecorder : public QObject {
public:
    // The filter goes on the window itself, so each event passes through here first. Qt drops the
    // filter when the recorder is destroyed, which happens before the window goes because the
    // tests declare it after the window.
    explicit DropRecorder(QObject* window) { window->installEventFilter(this); }
    std::vector<std::vector<std::u16string>> drops;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The type check is what makes the cast valid. The paths are kept rather than the event,
        // because Qt deletes a posted event once it is delivered.
        if (event->type() == AppEventType(WM_APP_FILES_DROPPED)) drops.push_back(static_cast<PathsEvent*>(event)->Paths());
        // False lets the event travel on, so the window still fills its list as it would without a
        // recorder.
        return false;
    }
};

// The colour of the list's background, away from any row.
QColor ListBackground(QListWidget* list) {
    // grab() paints the viewport at once, without the event loop. The sampled pixel sits 5 pixels
    // in from the bottom right corner, so it shows background only while the rows end above it.
    const QImage image = list->viewport()->grab().toImage();
    return image.pixelColor(image.width() - 5, image.height() - 5);
}

const QColor kWhite(255, 255, 255);
const QColor kLightYellow(255, 255, 200);

}  // namespace

class WindowDropTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

private slots:
    // Runs before the first test, so the settings and temporary folders are redirected before any
    // window exists. The tests share this environment and keep apart by folder name.
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }

    // Three files and a folder dropped on the list arrive as one event with
    // four paths in drag order; they join the list in that order, the folder
    // with its convertible files in natural order in its place.
    void dropOfFilesAndAFolder() {
        const QString loose = env_->NewFolder(QStringLiteral("loose"));
        // The names are deliberately unsorted: a list that sorted loose files would fail the row
        // check below.
        const QStringList files =
            MakeFiles(loose, {QStringLiteral("报告.pdf"), QStringLiteral("b.jpg"), QStringLiteral("A.txt")});
        const QString folder = env_->NewFolder(QStringLiteral("dropped"));
        // The capital B tells natural order from plain code order, which would put B.PNG before
        // a.jpg. x.zip must be left out.
        MakeFiles(folder, {QStringLiteral("notes.txt"), QStringLiteral("B.PNG"), QStringLiteral("a.jpg"),
                           QStringLiteral("x.zip")});
        // c.jpg is missing from the expected rows below: a dropped folder gives only its direct
        // files.
        QDir().mkpath(folder + "/sub");
        MakeFiles(folder + "/sub", {QStringLiteral("c.jpg")});

        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        DropRecorder recorder(&window);
        auto* list = Control<QListWidget>(window, 1001);
        const auto data = FileDrag(files + QStringList{folder});
        const DragResult result = SendDrop(list->viewport(), data.get());
        QVERIFY(result.enterAccepted);
        QVERIFY(result.dropAccepted);
        QTRY_COMPARE(recorder.drops.size(), std::size_t(1));
        // The event still carries the folder as a single path; it is expanded when the window
        // handles the event.
        QVERIFY(recorder.drops[0] == ToPaths(files + QStringList{folder}));
        QCOMPARE(Rows(list), QStringList({loose + "/报告.pdf", loose + "/b.jpg", loose + "/A.txt", folder + "/a.jpg",
                                          folder + "/B.PNG", folder + "/notes.txt"}));
        QCOMPARE(Status(window), QStringLiteral("已添加 6 个文件，列表共 6 个"));

        // Onto the window itself (outside the list), with a repeat and a path
        // that has vanished meanwhile.
        const QString more = MakeFiles(loose, {QStringLiteral("c.docx")}).front();
        // One path already listed, one that does not exist and one new: 6 + 1 = 7 rows.
        const auto second = FileDrag({files[0], loose + "/gone.pdf", more});
        QVERIFY(SendDrop(&window, second.get()).dropAccepted);
        // The window handles the event right after the recorder returns, so the list is already up
        // to date when this wait ends.
        QTRY_COMPARE(recorder.drops.size(), std::size_t(2));
        QCOMPARE(window.List().Size(), std::size_t(7));
        QCOMPARE(Rows(list).last(), more);
        QCOMPARE(Status(window), QStringLiteral("已添加 1 个文件，列表共 7 个"));

        // Everything already listed.
        QVERIFY(SendDrop(list->viewport(), second.get()).dropAccepted);
        QTRY_COMPARE(recorder.drops.size(), std::size_t(3));
        QCOMPARE(Status(window), QStringLiteral("没有新增文件（已在列表中，或不是支持的类型）"));
    }

    void dropWithNothingConvertible() {
        const QString folder = env_->NewFolder(QStringLiteral("useless"));
        MakeFiles(folder, {QStringLiteral("a.zip"), QStringLiteral("b.md")});
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        // Acceptance depends on the drag holding local file URLs, not on whether they exist or can
        // be converted; that is found out later and told in the status line.
        const auto data = FileDrag({folder, folder + "/vanished.pdf"});
        QVERIFY(SendDrop(&window, data.get()).dropAccepted);
        QTRY_COMPARE(Status(window), QStringLiteral("拖入的内容里没有可转换的文件（支持 jpg/jpeg/png/bmp/gif/tif/tiff、"
                                                    "doc/docx/rtf/txt、ppt/pptx、pdf）"));
        QVERIFY(window.List().Empty());
    }

    // Drags without local files are refused everywhere: no tint, no event.
    void dragsWithoutLocalFilesAreRefused_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("plain text") << 0;
        QTest::newRow("web address") << 1;
        QTest::newRow("image data") << 2;
        QTest::newRow("no urls at all") << 3;
    }
    void dragsWithoutLocalFilesAreRefused() {
        QFETCH(int, kind);
        QMimeData data;
        // Looks like a path, but plain text is not a file URL.
        if (kind == 0) data.setText(QStringLiteral("/some/file.pdf"));
        if (kind == 1) data.setUrls({QUrl(QStringLiteral("https://example.org/a.pdf"))});
        if (kind == 2) data.setImageData(QImage(4, 4, QImage::Format_RGB32));
        if (kind == 3) data.setUrls({});
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        DropRecorder recorder(&window);
        auto* list = Control<QListWidget>(window, 1001);
        // The list covers part of the window and its viewport gets drags of its own, so both
        // targets are tried.
        for (QWidget* target : {static_cast<QWidget*>(list->viewport()), static_cast<QWidget*>(&window)}) {
            const DragResult enter = SendEnterAndMove(target, &data);
            QVERIFY(!enter.enterAccepted);
            QVERIFY(!window.DropHighlight());
            QCOMPARE(ListBackground(list), kWhite);
            // Sends the drop although the enter was refused, so the drop handling has to refuse by
            // itself.
            QVERIFY(!SendDrop(target, &data).dropAccepted);
        }
        // There is no event to wait for, so the queue is run once: a wrongly posted drop would be
        // delivered before the checks.
        QCoreApplication::processEvents();
        QVERIFY(recorder.drops.empty());
        QVERIFY(window.List().Empty());
    }

    void listIsTintedWhileFilesHover() {
        const QString folder = env_->NewFolder(QStringLiteral("tint"));
        const auto data = FileDrag(MakeFiles(folder, {QStringLiteral("a.pdf")}));
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        auto* list = Control<QListWidget>(window, 1001);
        QCOMPARE(ListBackground(list), kWhite);

        for (QWidget* target : {static_cast<QWidget*>(list->viewport()), static_cast<QWidget*>(&window)}) {
            QVERIFY(SendEnterAndMove(target, data.get()).enterAccepted);
            QCOMPARE(ListBackground(list), kLightYellow);
            // Without the leave the tint would stay and the second target would start from yellow.
            SendLeave(target);
            QCOMPARE(ListBackground(list), kWhite);
        }
        QVERIFY(SendDrop(list->viewport(), data.get()).dropAccepted);
        // No leave was sent and the event loop has not run since, so the drop itself must clear
        // the tint.
        QCOMPARE(ListBackground(list), kWhite);
        QTRY_COMPARE(window.List().Size(), std::size_t(1));
    }

    // Thousands of files in one drop, many of them repeats.
    void dropOfThousandsOfFiles() {
        const QString folder = env_->NewFolder(QStringLiteral("many"));
        QStringList names;
        // Pads to four digits: 7 gives 页面0007.pdf.
        for (int i = 0; i < 3000; ++i) names << QStringLiteral("页面%1.pdf").arg(i, 4, 10, QChar(u'0'));
        const QStringList paths = MakeFiles(folder, names);
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        // 3000 paths, the first 1000 again and the folder holding them all: 4001 paths that name
        // 7000 files, of which 3000 are distinct.
        const auto data = FileDrag(paths + paths.mid(0, 1000) + QStringList{folder});
        QVERIFY(SendDrop(Control<QListWidget>(window, 1001)->viewport(), data.get()).dropAccepted);
        QTRY_COMPARE(window.List().Size(), std::size_t(3000));
        QCOMPARE(Control<QListWidget>(window, 1001)->count(), 3000);
        QCOMPARE(Status(window), QStringLiteral("已添加 3000 个文件，列表共 3000 个"));
    }
};

QTEST_MAIN(WindowDropTest)
#include "window_drop_test.moc"
