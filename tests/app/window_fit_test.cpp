// A window that does not fit the screen shrinks as a whole, controls and font
// alike, and grows back where it fits; the program does so by itself at a
// scale factor that makes 780 x 580 too large for the screen.
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "app/controls.h"
#include "app/window_fit.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

class WindowFitTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

private slots:
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }

    void scaleFitsClientAndFrame_data() {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<double>("scale");
        QTest::newRow("fits") << QSize(1366, 768) << QMargins(1, 30, 1, 1) << 1.0;
        QTest::newRow("fits exactly") << QSize(780, 580) << QMargins() << 1.0;
        // 1366 x 768 at 200 %: 683 x 384 logical pixels.
        QTest::newRow("200 % without frame") << QSize(683, 384) << QMargins() << 384.0 / 580;
        QTest::newRow("200 % with frame") << QSize(683, 384) << QMargins(2, 30, 2, 2) << (384.0 - 32) / 580;
        QTest::newRow("narrow") << QSize(600, 2000) << QMargins(10, 0, 10, 0) << 580.0 / 780;
        QTest::newRow("tiny") << QSize(200, 150) << QMargins() << kSmallestScale;
    }
    void scaleFitsClientAndFrame() {
        QFETCH(QSize, available);
        QFETCH(QMargins, frame);
        QFETCH(double, scale);
        QCOMPARE(FitScale(QSize(780, 580), frame, available), scale);
    }

    // Every control keeps its place relative to the others; the font
    // shrinks with them; a screen large enough restores the table's sizes.
    void windowShrinksAsAWholeAndGrowsBack() {
        QFont font = QApplication::font();
        font.setPixelSize(15);
        QApplication::setFont(font);
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        QCOMPARE(window.size(), QSize(780, 612));
        window.FitInto(QRect(0, 0, 600, 400));
        QVERIFY(window.Scale() < 1.0);
        QVERIFY(window.width() <= 600 && window.height() <= 400);
        for (const ControlEntry& entry : kControls) {
            QWidget* control = Control(window, entry.id);
            QCOMPARE(control->geometry(), ScaledRect(QRect(entry.x, entry.y, entry.width, entry.height), window.Scale()));
            QVERIFY(window.rect().contains(control->geometry()));
        }
        QCOMPARE(Control(window, 1013)->font().pixelSize(), int(std::lround(15 * window.Scale())));

        window.FitInto(QRect(0, 0, 1920, 1080));
        QCOMPARE(window.Scale(), 1.0);
        QCOMPARE(window.size(), QSize(780, 612));
        QCOMPARE(Control(window, 1013)->geometry(), QRect(420, 460, 140, 30));
        QCOMPARE(Control(window, 1013)->font().pixelSize(), 15);
    }

    // The program itself at scale factor 2 on an 800 x 600 screen (400 x 300
    // logical pixels) comes up shrunk to fit.
    void programFitsAScaledScreen() {
        const QString screen = env_->Root() + "/screen-800x600.json";
        WriteFile(screen, R"({"windowFrameMargins": false, "screens": [{"name": "800x600", "x": 0, "y": 0,
            "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), env_->Root() + "/config");
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        environment.insert(QStringLiteral("QUILLET_STARTUP_PROBE"), QStringLiteral("1"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUILLET_BINARY_DIR "/src/app/quillet"));
        QVERIFY(program.waitForFinished(30000));
        const QString output = QString::fromUtf8(program.readAllStandardError());
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("window shown .*, (\\d+)x(\\d+)")).match(output);
        QVERIFY2(size.hasMatch(), qPrintable(output));
        QVERIFY2(size.captured(1).toInt() <= 400 && size.captured(2).toInt() <= 300, qPrintable(output));
        // As large as the screen allows: it reaches the screen's bottom.
        QVERIFY2(size.captured(2).toInt() >= 295, qPrintable(output));
    }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
