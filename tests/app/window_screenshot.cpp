// Renders the window with a few Chinese file names in its list into a PNG:
// $QUILLET_SCREENSHOT when set (scripts/screenshot.sh sets it), else
// window.png in the build folder.
#include <QCheckBox>
#include <QtTest>

#include "app/app_icon.h"
#include "app/ui_font.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

class WindowScreenshot : public QObject {
    Q_OBJECT

private slots:
    void renderWindow() {
        PrivateEnvironment env;
        QApplication::setFont(MakeUiFont());
        QApplication::setWindowIcon(AppIcon());
        AppSettings settings;
        settings.mergePdf = true;
        settings.mergeName = u"季度汇报";
        settings.files = {u"/data/资料/2024年第三季度销售报告.docx", u"/data/资料/产品发布会演示文稿.pptx",
                          u"/data/扫描件/合同第1页.jpg", u"/data/扫描件/合同第2页.jpg",
                          u"/data/资料/会议纪要（定稿）.pdf", u"/data/资料/说明.txt"};
        MainWindow window{settings};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Control<QListWidget>(window, 1001)->item(1)->setSelected(true);
        QCoreApplication::processEvents();
        QString path = qEnvironmentVariable("QUILLET_SCREENSHOT");
        if (path.isEmpty()) path = QStringLiteral(QUILLET_BINARY_DIR "/window.png");
        const QImage image = window.grab().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(780, 580));
        QVERIFY2(image.save(path, "PNG"), qPrintable(path));
        qInfo("screenshot written to %s", qPrintable(path));
    }
};

QTEST_MAIN(WindowScreenshot)
#include "window_screenshot.moc"
