// Qt's own texts in Chinese once the translations are loaded: the message
// boxes' buttons and the file dialog's labels and buttons.
#include <QDialogButtonBox>
#include <QLabel>
#include <QtTest>

#include "app/qt_translations.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// A text without its mnemonic: "打开(&O)" reads 打开 on screen, "查找范围(&L)：" 查找范围：.
QString Plain(QString text) {
    // Static, so the pattern is compiled once. It matches the whole bracketed mnemonic, brackets
    // included.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"));
    // The bracketed form has to go first: with the ampersands removed before it, 打开(&O) would be
    // left as 打开(O). The second step handles texts such as "&Open".
    return text.remove(mnemonic).remove(u'&');
}

}  // namespace

// The environment and the translations are set up once for the class; a skip in initTestCase skips
// the tests too. The window tests click a button and read the texts while ModalWatcher has the
// dialog open.
class WindowTranslationTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

private slots:
    void initTestCase() {
        env_ = std::make_unique<PrivateEnvironment>();
        if (!InstallQtTranslations(*QCoreApplication::instance())) {
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
        }
    }

    // QtTest pairs this table with the function of the same name and runs that once per row. Hong
    // Kong shares Taiwan's traditional script and so gets zh_TW; English, German and C fall back
    // to zh_CN.
    void localeFollowsTheScriptAndFallsBackToSimplified_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("mainland") << "zh_CN" << "zh_CN";
        QTest::newRow("Singapore") << "zh_SG" << "zh_CN";
        QTest::newRow("Taiwan") << "zh_TW" << "zh_TW";
        QTest::newRow("Hong Kong") << "zh_HK" << "zh_TW";
        QTest::newRow("English") << "en_US" << "zh_CN";
        QTest::newRow("German") << "de_DE" << "zh_CN";
        QTest::newRow("C") << "C" << "zh_CN";
    }
    void localeFollowsTheScriptAndFallsBackToSimplified() {
        QFETCH(QString, system);
        QFETCH(QString, chosen);
        QCOMPARE(QtTranslationLocale(QLocale(system)).name(), chosen);
    }

    // The window's own message box, raised by a click, says 确定.
    void messageBoxButtonSaysOk() {
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        ModalWatcher watcher;
        QTest::mouseClick(Control<QPushButton>(window, 1013), Qt::LeftButton);
        // The list is empty, so the click raises a box instead of starting a job. By the time the
        // click returns the box has been answered and recorded.
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].buttons, QStringList({QStringLiteral("确定")}));
    }

    // The add-files dialog (Qt's own, as on a desktop without a native one).
    void fileDialogSpeaksChinese() {
        // A native dialog would have no Qt child widgets to search. The attribute applies to the
        // whole application, so it is put back at the end.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        MainWindow window{AppSettings{}};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        ModalWatcher watcher;
        QStringList buttons;
        QStringList labels;
        // Runs while the dialog is open. The texts are copied out because the checks come after it
        // has closed.
        watcher.onFileDialog = [&](QFileDialog* dialog) {
            for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
                for (QAbstractButton* button : box->buttons()) buttons << Plain(button->text());
            }
            for (QLabel* label : dialog->findChildren<QLabel*>()) labels << Plain(label->text());
            // Ends the modal dialog without choosing files; until then the click below does not
            // return.
            dialog->reject();
        };
        QTest::mouseClick(Control<QPushButton>(window, 1002), Qt::LeftButton);
        QVERIFY2(buttons.contains(QStringLiteral("打开")), qPrintable(buttons.join(u',')));
        QVERIFY2(buttons.contains(QStringLiteral("取消")), qPrintable(buttons.join(u',')));
        QVERIFY2(labels.contains(QStringLiteral("查找范围：")), qPrintable(labels.join(u',')));
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    }
};

QTEST_MAIN(WindowTranslationTest)
#include "window_translation_test.moc"
