// The scenarios both windows must pass (window/window_scenarios.h), run
// against the Qt window.
#include <QMenu>
#include <QtTest>

#include "app/app_events.h"
#include "window/window_scenarios.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// Lets the shared scenarios act on a MainWindow: driver calls become clicks, key presses or state
// queries, and texts cross over as UTF-16. Open has to come first, since the other calls that
// touch the window go through window_. From then on the driver filters the window's events,
// counting progress and keeping the chosen answer ready for further questions. Each test makes a
// driver of its own, passes it to one scenario with a folder, and fails if the scenario hands back
// any failure text.
class QtDriver : public WindowDriver, public QObject {
public:
    void Open(const std::vector<std::u16string>& files, const JobOptions& options) override {
        AppSettings settings;
        settings.files = files;
        settings.options = options;
        window_ = ShownWindow(settings);
        window_->installEventFilter(this);
    }
    void Click(int control) override {
        // Reset before the click, so that WaitForProgress counts from this click on.
        progress_ = 0;
        QTest::mouseClick(Control<QPushButton>(*window_, control), Qt::LeftButton);
    }
    void PressEscape() override { QTest::keyClick(window_.get(), Qt::Key_Escape); }
    void RequestClose() override { window_->close(); }
    void AnswerQuestionsWith(bool yes) override {
        watcher_.answers = QStringList(yes ? QStringLiteral("是") : QStringLiteral("否"));
    }
    bool WaitForProgress(int count) override {
        // At least, not exactly: several progress events can arrive between two looks at the
        // counter.
        return QTest::qWaitFor([&] { return progress_ >= count; }, kEventBoundMs);
    }
    bool WaitUntil(const std::function<bool()>& done) override { return QTest::qWaitFor(done, kEventBoundMs); }
    std::vector<ScenarioBox> Boxes() override {
        std::vector<ScenarioBox> boxes;
        for (const SeenBox& box : watcher_.Seen()) boxes.push_back({box.title.toStdU16String(), box.text.toStdU16String()});
        return boxes;
    }
    bool Busy() override { return window_->Busy(); }
    bool WindowOpen() override { return window_->isVisible(); }
    std::u16string ControlText(int control) override {
        return Control<QPushButton>(*window_, control)->text().toStdU16String();
    }
    // The qualified name is needed because this member hides the free function Rows.
    std::vector<std::u16string> Rows() override { return ToPaths(quillet::test::Rows(List())); }
    // A right click on the row, then the item chosen in the menu that opens.
    void ChooseFromListMenu(int row, int command) override {
        QListWidget* list = List();
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
        // QTest::mouseClick sends press and release only, so the context menu event is sent by
        // hand. Its position is in viewport coordinates, as visualItemRect gives them, with the
        // global one beside it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (const ListMenuItem& item : kListMenu) {
            if (item.command != command) continue;
            // Menu actions are matched by text, so kListMenu serves to turn the command number
            // into the wording to look for.
            const QString text = QString::fromStdU16String(std::u16string(item.text));
            for (QAction* action : menu->actions())
                if (action->text() == text) action->trigger();
        }
        // Triggering an action from code does not close the menu, so it is closed here.
        menu->close();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == AppEventType(WM_APP_PROGRESS)) {
            ++progress_;
            // Keep answering 是/否 for every question, not only the first.
            if (watcher_.answers.isEmpty() && !lastAnswer_.isEmpty()) watcher_.answers = QStringList(lastAnswer_);
        }
        // Remembers the answer while it is still in the list. Once 是 has been taken out, the next
        // progress event finds the list empty and puts 是 back.
        if (!watcher_.answers.isEmpty()) lastAnswer_ = watcher_.answers.front();
        return false;
    }

private:
    QListWidget* List() { return Control<QListWidget>(*window_, 1001); }

    ModalWatcher watcher_;
    // Declared after watcher_, so it is destroyed first and the watcher outlives the window.
    std::unique_ptr<MainWindow> window_;
    int progress_ = 0;
    QString lastAnswer_;
};

QString Report(const std::vector<std::string>& failures) {
    QStringList lines;
    for (const std::string& failure : failures) lines << QString::fromStdString(failure);
    return lines.join(QStringLiteral("; "));
}

}  // namespace

class WindowScenariosTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

    // The path ends in a slash, so a file name can be appended as it is.
    std::u16string Folder(const char* name) { return (env_->NewFolder(QLatin1String(name)) + u'/').toStdU16String(); }

private slots:
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }

    void escapeCancelsALongJob() {
        QtDriver driver;
        const auto failures = EscapeCancelsALongJob(driver, Folder("escape"));
        QVERIFY2(failures.empty(), qPrintable(Report(failures)));
    }

    void slashInMergeNameIsRefused() {
        QtDriver driver;
        const auto failures = SlashInMergeNameIsRefused(driver, Folder("slash"));
        QVERIFY2(failures.empty(), qPrintable(Report(failures)));
    }

    void closingDuringAJobAsksFirst() {
        QtDriver driver;
        const auto failures = ClosingDuringAJobAsksFirst(driver, Folder("close"));
        QVERIFY2(failures.empty(), qPrintable(Report(failures)));
    }

    void theMenuPutsTheListInNaturalOrder() {
        QtDriver driver;
        const auto failures = TheMenuPutsTheListInNaturalOrder(driver, Folder("natural"));
        QVERIFY2(failures.empty(), qPrintable(Report(failures)));
    }

    void anOutputFolderTakesTheResults() {
        QtDriver driver;
        const auto failures = AnOutputFolderTakesTheResults(driver, Folder("output"));
        QVERIFY2(failures.empty(), qPrintable(Report(failures)));
    }
};

QTEST_MAIN(WindowScenariosTest)
#include "window_scenarios_test.moc"
