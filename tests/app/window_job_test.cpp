// A job as the window runs it: progress bar and marked row, cancel by Esc, by
// the button and by closing, the merge name refused before the job starts,
// and the summary box with its warning icon and the buttons that open the
// results (through a fake opener).
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QtTest>

#include "app/app_events.h"
#include "window/settings_file.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// `count` small PNG images named 0001.png ... in `folder`.
QStringList MakeImages(const QString& folder, int count) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        paths << folder + QStringLiteral("/%1.png").arg(i, 4, 10, QChar(u'0'));
        image.save(paths.back(), "PNG");
    }
    return paths;
}

// Calls `sample` as each progress or summary event reaches the window,
// before the window handles it; `first` is true for the first one.
class EventSampler : public QObject {
public:
    EventSampler(MainWindow& window, std::function<void(bool first)> sample) : sample_(std::move(sample)) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == AppEventType(WM_APP_PROGRESS) || event->type() == AppEventType(WM_APP_JOB_DONE)) {
            sample_(first_);
            first_ = false;
        }
        return false;
    }

private:
    std::function<void(bool)> sample_;
    bool first_ = true;
};

// What a folder holds besides `inputs`, hidden names included.
QStringList Others(const QString& folder, const QStringList& inputs) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& input : inputs) names.removeAll(QFileInfo(input).fileName());
    return names;
}

bool CompletePdf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

}  // namespace

class WindowJobTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

    QStringList TempLeftovers() const {
        return QDir(env_->Root() + "/tmp").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }

    // i/N for each file with its row marked, then no end while merging; the
    // bar is hidden and no row marked once the job is over.
    void progressBarAndMarkedRowFollowTheJob() {
        const QString folder = env_->NewFolder(QStringLiteral("progress"));
        const QStringList inputs = {folder + "/a.pdf", folder + "/b.pdf", folder + "/c.pdf"};
        for (const QString& input : inputs) WriteFile(input, MinimalPdf());
        auto window = ShownWindow(WithFiles(inputs, true));
        auto* bar = window->findChild<QProgressBar*>(QStringLiteral("jobProgress"));
        auto* list = Control<QListWidget>(*window, 1001);
        QVERIFY(bar && !bar->isVisible());
        // What the window shows after each progress text: sampled when the
        // next one (or the summary) arrives.
        QStringList seen;
        auto describe = [&] {
            if (bar->maximum() == 0) return QStringLiteral("merging");
            int marked = -1;
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row)->data(Qt::BackgroundRole).isValid()) marked = row;
            }
            return QStringLiteral("%1/%2 row %3").arg(bar->value()).arg(bar->maximum()).arg(marked);
        };
        EventSampler sampler(*window, [&](bool first) {
            if (!first) seen << describe();
        });
        ModalWatcher watcher;
        Click(*window, 1013);
        QVERIFY(bar->isVisible());
        QVERIFY(bar->geometry().right() <= 750 && bar->geometry().top() >= 534 && bar->geometry().bottom() < 556);
        QVERIFY(Control(*window, 1014)->geometry().right() < bar->geometry().left());
        QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), kEventBoundMs);
        QCOMPARE(seen, QStringList({"1/3 row 0", "2/3 row 1", "3/3 row 2", "merging"}));
        QVERIFY(!bar->isVisible());
        QCOMPARE(Control(*window, 1014)->width(), 740);
        for (int row = 0; row < list->count(); ++row) QVERIFY(!list->item(row)->data(Qt::BackgroundRole).isValid());
    }

    // Esc while the job runs stops it: the box says "已取消", the files done
    // so far are complete PDFs beside their sources, nothing else is left
    // anywhere, and the window is ready again. (The key comes right after
    // the click, while the worker is at its first files: however fast the
    // machine, the job cannot have finished.)
    void escapeCancelsAndNothingIncompleteIsPublished() {
        const QString folder = env_->NewFolder(QStringLiteral("cancel"));
        const QStringList inputs = MakeImages(folder, 600);
        auto window = ShownWindow(WithFiles(inputs));
        ModalWatcher watcher;
        Click(*window, 1013);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), 120000);
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        const SeenBox& box = watcher.Seen()[0];
        QCOMPARE(box.title, QStringLiteral("已取消"));
        const QStringList published = Others(folder, inputs);
        QVERIFY2(box.text.startsWith(QStringLiteral("任务已取消。已完成 %1 个文件。").arg(published.size())),
                 qPrintable(box.text));
        QVERIFY(published.size() < inputs.size());
        for (const QString& name : published) {
            QVERIFY2(name.endsWith(QStringLiteral(".pdf")) && !name.startsWith(u'.'), qPrintable(name));
            QVERIFY2(CompletePdf(folder + u'/' + name), qPrintable(name));
        }
        QCOMPARE(TempLeftovers(), QStringList());
        QCOMPARE(Control<QPushButton>(*window, 1013)->text(), QStringLiteral("一键转换为PDF"));
        QVERIFY(Control(*window, 1013)->isEnabled());
        QVERIFY(Control(*window, 1001)->isEnabled());
        QCOMPARE(Status(*window), QStringLiteral("就绪"));
    }

    // The button cancels a merge while its files are converted: no merged
    // file, nothing beside the sources.
    void cancelButtonStopsAMerge() {
        const QString folder = env_->NewFolder(QStringLiteral("cancel-merge"));
        const QStringList inputs = MakeImages(folder, 600);
        auto window = ShownWindow(WithFiles(inputs, true));
        ModalWatcher watcher;
        Click(*window, 1013);
        Click(*window, 1013);
        QCOMPARE(Status(*window), QStringLiteral("正在取消，请稍候..."));
        QVERIFY(!Control(*window, 1013)->isEnabled());  // the request cannot be taken back
        QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), 120000);
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].title, QStringLiteral("已取消"));
        QVERIFY(watcher.Seen()[0].text.contains(QStringLiteral("没有生成合并文件。")));
        QCOMPARE(Others(folder, inputs), QStringList());
        QCOMPARE(TempLeftovers(), QStringList());
    }

    // Closing mid-job and answering 是 cancels the job; the window closes
    // when it has stopped, saves the settings and shows no summary.
    void closingWithYesCancelsAndCloses() {
        const QString folder = env_->NewFolder(QStringLiteral("close"));
        const QStringList inputs = MakeImages(folder, 600);
        const QString ini = QString::fromStdU16String(SettingsFilePath());
        QFile::remove(ini);
        auto window = ShownWindow(WithFiles(inputs));
        ModalWatcher watcher;
        watcher.answers = {QStringLiteral("是")};
        Click(*window, 1013);
        QVERIFY(!window->close());  // not yet: the job stops first
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 120000);
        QVERIFY(!window->Busy());
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].text, QStringLiteral("正在转换，是否取消并退出？"));
        QVERIFY(QFile::exists(ini));
        QCOMPARE(LoadSettings().files.size(), std::size_t(500));  // at most 500 are kept
        for (const QString& name : Others(folder, inputs)) QVERIFY2(CompletePdf(folder + u'/' + name), qPrintable(name));
        QCOMPARE(TempLeftovers(), QStringList());
    }

    // The job ends while the cancel-and-quit question is still open: 是 closes
    // without a summary (the merged file is complete and kept), 否 keeps the
    // window and shows the summary once the question is answered.
    void jobEndingWhileTheQuestionIsOpen_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("是") << QStringLiteral("是") << true;
        QTest::newRow("否") << QStringLiteral("否") << false;
    }
    void jobEndingWhileTheQuestionIsOpen() {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        const QString folder = env_->NewFolder(QStringLiteral("ends-while-asking-") + (closes ? "yes" : "no"));
        const QStringList inputs = MakeImages(folder, 1);
        auto window = ShownWindow(WithFiles(inputs, true));
        ModalWatcher watcher;
        watcher.answers = {answer};
        // The question stays open until the job's end has reached the window:
        // released from the event loop once the window has handled it.
        watcher.hold = true;
        struct ReleaseAfterJobDone : QObject {
            ModalWatcher* watcher = nullptr;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == AppEventType(WM_APP_JOB_DONE)) watcher->Release();
                return false;
            }
        } release;
        release.watcher = &watcher;
        window->installEventFilter(&release);
        Click(*window, 1013);
        QVERIFY(!window->close());
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), kEventBoundMs);
            QCOMPARE(watcher.Seen().size(), std::size_t(1));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), kEventBoundMs);
            QVERIFY(window->isVisible());
            QCOMPARE(watcher.Seen().size(), std::size_t(2));
            QCOMPARE(watcher.Seen()[1].title, QStringLiteral("合并完成"));
        }
        QCOMPARE(watcher.Seen()[0].text, QStringLiteral("正在转换，是否取消并退出？"));
        const QStringList results = Others(folder, inputs);
        QCOMPARE(results.size(), 1);
        QVERIFY(CompletePdf(folder + u'/' + results[0]));
    }

    // A name the file system cannot take is refused at once, with the merge
    // on; the longest name that fits works.
    void mergeNameIsCheckedBeforeTheJob_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("slash") << QStringLiteral("2024/第三季度") << QStringLiteral("合并文件名不能包含“/”，请修改后再试。");
        QTest::newRow("NUL") << QStringLiteral("报告") + QChar(0) + QStringLiteral("x")
                             << QStringLiteral("合并文件名不能包含空字符，请修改后再试。");
        // 80 Chinese characters are 240 bytes; with "_合并(999).pdf" 256.
        QTest::newRow("too long") << QString(80, u'长') << QStringLiteral("合并文件名太长，请缩短后再试。");
        QTest::newRow("longest that fits") << QString(79, u'长') << QString();
    }
    void mergeNameIsCheckedBeforeTheJob() {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        const QString folder = env_->NewFolder(QStringLiteral("name"));
        const QStringList inputs = {folder + "/a.pdf"};
        WriteFile(inputs[0], MinimalPdf());
        auto window = ShownWindow(WithFiles(inputs, true));
        Control<QLineEdit>(*window, 1012)->setText(name);
        ModalWatcher watcher;
        Click(*window, 1013);
        if (refusal.isEmpty()) {
            QVERIFY(window->Busy());
            QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), kEventBoundMs);
            QCOMPARE(watcher.Seen().size(), std::size_t(1));
            QCOMPARE(watcher.Seen()[0].title, QStringLiteral("合并完成"));
            QVERIFY(CompletePdf(folder + u'/' + name + QStringLiteral("_合并.pdf")));
            return;
        }
        QVERIFY(!window->Busy());
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].title, QStringLiteral("提示"));
        QCOMPARE(watcher.Seen()[0].text, refusal);
        QCOMPARE(watcher.Seen()[0].icon, QMessageBox::Warning);
        QCOMPARE(Others(folder, inputs), QStringList());
        // Without merging the name plays no part.
        Control<QCheckBox>(*window, 1010)->setChecked(false);
        Click(*window, 1013);
        QVERIFY(window->Busy());
        QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), kEventBoundMs);
    }

    // After a merge the box offers the file and its folder; 打开文件 hands
    // the merged file to the desktop.
    void summaryOpensTheMergedFile() {
        const QString folder = env_->NewFolder(QStringLiteral("summary-merge"));
        const QStringList inputs = {folder + "/第一章.pdf", folder + "/第二章.pdf"};
        for (const QString& input : inputs) WriteFile(input, MinimalPdf());
        auto window = ShownWindow(WithFiles(inputs, true));
        FakeOpener opener;
        ModalWatcher watcher;
        watcher.answers = {QStringLiteral("打开文件")};
        Click(*window, 1013);
        QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), kEventBoundMs);
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        const SeenBox& box = watcher.Seen()[0];
        QCOMPARE(box.icon, QMessageBox::Information);
        QVERIFY(box.buttons.contains(QStringLiteral("打开文件")));
        QVERIFY(box.buttons.contains(QStringLiteral("打开文件夹")));
        QCOMPARE(opener.opened, QList<QUrl>({QUrl::fromLocalFile(folder + "/转换结果_合并.pdf")}));
    }

    // A failed input turns the icon into a warning; 打开文件夹 opens where the
    // other results went. With nothing written there is nothing to open.
    void summaryWarnsAndOpensTheFolder() {
        const QString folder = env_->NewFolder(QStringLiteral("summary-fail"));
        const QStringList inputs = {MakeImages(folder, 1)[0], folder + "/坏.zip"};
        WriteFile(inputs[1], "PK");
        auto window = ShownWindow(WithFiles(inputs));
        FakeOpener opener;
        ModalWatcher watcher;
        watcher.answers = {QStringLiteral("打开文件夹")};
        Click(*window, 1013);
        QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), kEventBoundMs);
        QCOMPARE(watcher.Seen().size(), std::size_t(1));
        QCOMPARE(watcher.Seen()[0].title, QStringLiteral("部分转换失败"));
        QCOMPARE(watcher.Seen()[0].icon, QMessageBox::Warning);
        QVERIFY(!watcher.Seen()[0].buttons.contains(QStringLiteral("打开文件")));
        QCOMPARE(opener.opened, QList<QUrl>({QUrl::fromLocalFile(folder + u'/')}));

        auto nothing = ShownWindow(WithFiles({inputs[1]}));
        Click(*nothing, 1013);
        QTRY_VERIFY_WITH_TIMEOUT(!nothing->Busy(), kEventBoundMs);
        QCOMPARE(watcher.Seen().size(), std::size_t(2));
        QCOMPARE(watcher.Seen()[1].icon, QMessageBox::Warning);
        QCOMPARE(watcher.Seen()[1].buttons.size(), qsizetype(1));  // only OK
    }
};

QTEST_MAIN(WindowJobTest)
#include "window_job_test.moc"
