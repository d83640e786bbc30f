// Renders the window for the documentation, with a few Chinese file names in
// its list and Qt's texts in Chinese: at rest (window.png), with a job in
// progress (window-progress.png) and with a merge's summary box open
// (window-summary.png). The first goes to $QUILLET_SCREENSHOT when set
// (scripts/screenshot.sh sets it), else to the build folder; the other two
// beside it.
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include "app/app_events.h"
#include "app/app_icon.h"
#include "app/qt_translations.h"
#include "app/ui_font.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// The demonstration list. The files do not exist, so a job over them runs
// through its progress texts in a moment and changes nothing.
const std::vector<std::u16string> kFiles = {
    u"/data/资料/2024年第三季度销售报告.docx", u"/data/资料/产品发布会演示文稿.pptx",
    u"/data/扫描件/合同第1页.jpg",               u"/data/扫描件/合同第2页.jpg",
    u"/data/资料/会议纪要（定稿）.pdf",           u"/data/资料/说明.txt"};

QString ShotPath(const QString& name) {
    QString first = qEnvironmentVariable("QUILLET_SCREENSHOT");
    if (first.isEmpty()) first = QStringLiteral(QUILLET_BINARY_DIR "/window.png");
    if (name == QStringLiteral("window.png")) return first;
    return QFileInfo(first).dir().filePath(name);
}

void Save(const QImage& image, const QString& name) {
    const QString path = ShotPath(name);
    QVERIFY2(image.save(path, "PNG"), qPrintable(path));
    qInfo("screenshot written to %s", qPrintable(path));
}

// The screen's picture of the window's frame and whatever lies on top of it.
QImage GrabAround(const QWidget& window) {
    const QRect area = window.frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Grabs the window as a given progress event reaches it, so the picture shows
// what the texts before it left on screen.
class GrabAtProgress : public QObject {
public:
    GrabAtProgress(MainWindow& window, int number) : window_(window), number_(number) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == AppEventType(WM_APP_PROGRESS) && ++seen_ == number_) image = window_.grab().toImage();
        return false;
    }
    QImage image;

private:
    MainWindow& window_;
    int number_;
    int seen_ = 0;
};

}  // namespace

class WindowScreenshot : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

    std::unique_ptr<MainWindow> DemoWindow() {
        AppSettings settings;
        settings.options.merge = true;
        settings.options.mergeName = u"季度汇报";
        settings.files = kFiles;
        auto window = std::make_unique<MainWindow>(settings);
        window->move(0, 0);
        window->show();
        if (QTest::qWaitForWindowExposed(window.get())) QApplication::setActiveWindow(window.get());
        return window;
    }

private slots:
    void initTestCase() {
        env_ = std::make_unique<PrivateEnvironment>();
        InstallQtTranslations(*QCoreApplication::instance());
        QApplication::setFont(MakeUiFont());
        QApplication::setWindowIcon(AppIcon());
    }

    void atRest() {
        auto window = DemoWindow();
        Control<QListWidget>(*window, 1001)->item(1)->setSelected(true);
        QCoreApplication::processEvents();
        const QImage image = window->grab().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(780, 612));
        Save(image, QStringLiteral("window.png"));
    }

    // Taken as the fourth file's progress text arrives: the third file is
    // being converted, its row marked, the bar at 3/6.
    void jobInProgress() {
        auto window = DemoWindow();
        GrabAtProgress grab(*window, 4);
        ModalWatcher watcher;  // the job's own summary (its files are made up)
        QTest::mouseClick(Control<QPushButton>(*window, 1013), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), kEventBoundMs);
        QVERIFY(!grab.image.isNull());
        Save(grab.image, QStringLiteral("window-progress.png"));
    }

    // A real merge's summary: two chapters merged, a damaged scan skipped
    // and named with its plain reason, the merge log behind 显示详细信息.
    void summaryBox() {
        const QString folder = env_->NewFolder(QStringLiteral("资料"));
        WriteFile(folder + "/第一章.pdf", MinimalPdf());
        WriteFile(folder + "/第二章.pdf", MinimalPdf());
        WriteFile(folder + "/扫描件（损坏）.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog");
        AppSettings settings;
        settings.options.merge = true;
        settings.options.mergeName = u"季度汇报";
        settings.files = ToPaths({folder + "/第一章.pdf", folder + "/扫描件（损坏）.pdf", folder + "/第二章.pdf"});
        MainWindow window(settings);
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QImage image;
        ModalWatcher watcher;
        watcher.onMessageBox = [&](QMessageBox* box) {
            // Centred on the window, as a window manager places it.
            box->move(window.geometry().center() - box->rect().center());
            QCoreApplication::processEvents();
            image = GrabAround(window);
        };
        Click(window, 1013);
        QTRY_VERIFY_WITH_TIMEOUT(!image.isNull(), kEventBoundMs);
        QTRY_VERIFY(!window.Busy());
        Save(image, QStringLiteral("window-summary.png"));
    }
};

QTEST_MAIN(WindowScreenshot)
#include "window_screenshot.moc"
