// The summary box of a job with many failures, on a 1280 x 900 screen: 30
// damaged PDFs and 30 documents that cannot be read. The body names each
// input once with its plain reason and scrolls; the box stays on the screen
// with its details open, and the details hold the merge log's own lines.
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

#include <unistd.h>

#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

class WindowSummaryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

private slots:
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }

    void sixtyFailuresFitTheScreen() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(screen.size(), QSize(1280, 900));
        const QString folder = env_->NewFolder(QStringLiteral("many"));
        QStringList inputs;
        WriteFile(folder + "/好的.pdf", MinimalPdf());
        inputs << folder + "/好的.pdf";
        for (int i = 1; i <= 30; ++i) {
            inputs << folder + QStringLiteral("/损坏的扫描件%1.pdf").arg(i, 2, 10, QChar(u'0'));
            WriteFile(inputs.back(), "%PDF-1.4\n1 0 obj\n<< /Type /Catalog");
            // A document whose link leads nowhere fails at once, without the office suite.
            inputs << folder + QStringLiteral("/会议纪要%1.docx").arg(i, 2, 10, QChar(u'0'));
            QVERIFY(::symlink("gone.docx", QFile::encodeName(inputs.back()).constData()) == 0);
        }
        auto window = ShownWindow(WithFiles(inputs, true));
        ModalWatcher watcher;
        QRect collapsed, expanded;
        QString details;
        bool scrolls = false;
        watcher.onMessageBox = [&](QMessageBox* box) {
            collapsed = box->frameGeometry();
            auto* scroll = box->findChild<QScrollArea*>(QStringLiteral("summaryScroll"));
            scrolls = scroll && scroll->verticalScrollBar()->maximum() > 0;
            // Open the details as a user would, and measure again.
            // (the box's own "Show Details..." button: the one action that
            // is neither 打开文件 nor 打开文件夹)
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::ActionRole && !button->text().startsWith(QStringLiteral("打开")))
                    button->click();
            }
            QCoreApplication::processEvents();
            expanded = box->frameGeometry();
            details = box->detailedText();
        };
        Click(*window, 1013);
        QTRY_VERIFY(!window->Busy());
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        const SeenBox& box = watcher.Seen()[0];
        QCOMPARE(box.title, QStringLiteral("合并完成"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        for (int i = 1; i <= 30; ++i) {
            const QString pdf = QStringLiteral("损坏的扫描件%1.pdf  (文件已损坏").arg(i, 2, 10, QChar(u'0'));
            QCOMPARE(box.text.count(pdf), 1);
            const QString docx = QStringLiteral("会议纪要%1.docx  (Word 导出PDF失败（").arg(i, 2, 10, QChar(u'0'));
            QCOMPARE(box.text.count(docx), 1);
        }
        QVERIFY2(!box.text.contains(QStringLiteral("[PdfMerger]")), qPrintable(box.text));
        QVERIFY(details.contains(QStringLiteral("[PdfMerger]")));
        QVERIFY(scrolls);
        qInfo("summary box %dx%d, with its details open %dx%d, on a %dx%d screen", collapsed.width(),
              collapsed.height(), expanded.width(), expanded.height(), screen.width(), screen.height());
        QVERIFY2(screen.contains(collapsed), qPrintable(QStringLiteral("%1x%2").arg(collapsed.width()).arg(collapsed.height())));
        QVERIFY2(expanded.height() <= screen.height() && expanded.width() <= screen.width(),
                 qPrintable(QStringLiteral("%1x%2").arg(expanded.width()).arg(expanded.height())));
    }
};

QTEST_MAIN(WindowSummaryTest)
#include "window_summary_test.moc"
