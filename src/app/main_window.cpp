/*
 * Turns widget signals, posted events and window events into calls on the controller, and carries
 * out what the controller asks through the WindowView overrides. Construction wires the widgets,
 * applies the saved options and restores the list. Job progress, job results and dropped paths
 * arrive as events in event(), which hands them on. Each layout uses the shared scale_ and the
 * controller's job state, so it is redone after a resize, a change of scale or a change of job
 * state. Closing asks the controller first, then saves a snapshot of the settings and revokes the
 * drop targets.
 */
#include "app/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "app/about_text.h"
#include "app/add_dialogs.h"
#include "app/app_events.h"
#include "app/desktop_opener.h"
#include "app/drop_target.h"
#include "app/file_list_box.h"
#include "app/job_summary_box.h"
#include "app/list_context_menu.h"
#include "app/message_box.h"
#include "app/shortcuts.h"
#include "app/window_fit.h"

namespace quillet {
namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// A caption with the system menu, the minimise, maximise and close buttons;
// the frame can be dragged to any size from 780 x 612 up.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                         Qt::WindowCloseButtonHint;

const QColor kListWhite(255, 255, 255);
const QColor kListHighlight(255, 255, 200);  // light yellow while a drag hovers

}  // namespace

// The steps build on each other: ConnectCommands fills the choice boxes that ApplyOptions selects
// from, and connects the check boxes whose toggling enables dependent controls, so restored ticks
// take effect. The initializers follow the member order too, as jobView_ gets controls_ and
// controller_ gets reporter_.
MainWindow::MainWindow(const AppSettings& settings)
    : QWidget(nullptr, kWindowFlags),
      controls_(CreateControls(this)),
      jobView_(controls_, this),
      reporter_(this),
      controller_(*this, reporter_) {
    setWindowTitle(QStringLiteral("Orvel PDF工具"));
    setMinimumSize(SmallestClientSize(1.0));
    resize(kClientWidth, kClientHeight);
    ConnectCommands();
    RegisterDropTargets();
    ApplyOptions(settings);
    controller_.Restore(settings);
    LayOut();
}

MainWindow::~MainWindow() { RevokeDropTargets(); }

void MainWindow::ConnectCommands() {
    // An id without a button is skipped, so its action is simply not connected.
    auto on = [this](ControlId id, auto action) {
        if (QPushButton* button = controls_.Button(id)) connect(button, &QPushButton::clicked, this, action);
    };
    on(kAddFilesButton, [this] { controller_.AddFiles(AskForFiles(this)); });
    on(kAddFolderButton, [this] {
        if (const auto folder = AskForFolder(this)) controller_.AddFolder(*folder);
    });
    on(kRemoveButton, [this] { controller_.RemoveSelected(SelectedRows()); });
    on(kClearButton, [this] { controller_.ClearList(); });
    on(kUpButton, [this] { controller_.MoveSelected(MoveDirection::Up, SelectedRows()); });
    on(kDownButton, [this] { controller_.MoveSelected(MoveDirection::Down, SelectedRows()); });
    on(kTopButton, [this] { controller_.MoveSelected(MoveDirection::Top, SelectedRows()); });
    on(kBottomButton, [this] { controller_.MoveSelected(MoveDirection::Bottom, SelectedRows()); });
    on(kConvertButton, [this] { controller_.ConvertPressed(Options()); });
    connect(controls_.alwaysOnTopCheck, &QCheckBox::clicked, this, [this](bool checked) { ApplyAlwaysOnTop(checked); });
    // An option used with a check box counts only with it ticked.
    auto followCheck = [this](ControlId usedWith, ControlId control) {
        // Without both a check box and a control there is nothing to follow, and the control keeps
        // its state. The setEnabled call after the connection sets the starting state, since
        // toggled is emitted only on a change.
        auto* check = qobject_cast<QCheckBox*>(controls_.Widget(usedWith));
        QWidget* widget = controls_.Widget(control);
        if (!check || !widget) return;
        connect(check, &QCheckBox::toggled, widget, &QWidget::setEnabled);
        widget->setEnabled(check->isChecked());
    };
    for (const FlagOption& option : kFlagOptions) followCheck(option.usedWith, option.control);
    for (const TextOption& option : kTextOptions) followCheck(option.usedWith, option.control);
    for (const ChoiceOption& option : kChoiceOptions) {
        if (auto* combo = qobject_cast<QComboBox*>(controls_.Widget(option.control)))
            for (const PaperChoice& choice : option.choices) combo->addItem(Q(std::u16string(choice.text)));
    }
    // activated comes only from the user's choice, not from setCurrentIndex, so refilling the box
    // in ShowOutputPlace does not come back here as a pick.
    connect(controls_.outputPlaceCombo, &QComboBox::activated, this,
            [this](int index) { controller_.OutputPlacePicked(index); });

    FileListBox* list = controls_.list;
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this, list](QListWidgetItem* item) { controller_.OpenRow(list->row(item)); });
    list->SetRowsDropped([this](const std::vector<int>& rows, int before) { controller_.MoveRowsBefore(rows, before); });
    // No pointer is kept: the menu object is a child of the list and is deleted with it.
    new ListContextMenu(
        list, [this](ListMenuCommand command, int row) { controller_.ListMenuChosen(command, row, SelectedRows()); },
        [this] { ShowMessage(this, BoxIcon::Information, Q(AboutCaption()), Q(AboutText())); });
    InstallShortcuts(this, controls_, [this] { return controller_.Busy(); },
                     [this] { controller_.CancelPressed(); });
}

// Returns the selected rows ascending and without repeats, because the selection model promises no
// order. Rows selected as 5, then 2, come back as 2, 5.
std::vector<int> MainWindow::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : controls_.list->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The window and the list's viewport are separate targets sharing one highlight function, so a
// drag over either tints the list. The failure text appears only when neither could be registered;
// one working target is enough.
void MainWindow::RegisterDropTargets() {
    auto highlight = [this](bool on) { SetDropHighlight(on); };
    windowDropTarget_ = RegisterDropTarget(this, this, highlight);
    listDropTarget_ = RegisterDropTarget(controls_.list ? controls_.list->viewport() : nullptr, this, highlight);
    if (listDropTarget_) {
        // Rows dragged within the list are the list's own matter.
        listDropTarget_->SetPassThrough([list = controls_.list](const QMimeData* data) { return list->CarriesOwnRows(data); });
    }
    if (!windowDropTarget_ && !listDropTarget_) {
        ShowStatus(u"拖放注册失败（无法从资源管理器拖入），请改用“添加文件”按钮。");
    }
}

// Each pointer is cleared after its revocation, so the destructor's call does nothing when
// closeEvent has already made it. A window destroyed without an accepted close is covered by the
// destructor alone.
void MainWindow::RevokeDropTargets() {
    if (listDropTarget_) {
        listDropTarget_->Revoke();
        listDropTarget_ = nullptr;
    }
    if (windowDropTarget_) {
        windowDropTarget_->Revoke();
        windowDropTarget_ = nullptr;
    }
}

void MainWindow::ApplyOptions(const AppSettings& settings) {
    for (const FlagOption& option : kFlagOptions) {
        if (auto* check = qobject_cast<QCheckBox*>(controls_.Widget(option.control)))
            check->setChecked(settings.options.*option.value);
    }
    for (const TextOption& option : kTextOptions) {
        const std::u16string& text = settings.options.*option.value;
        // An empty saved text leaves the field as it was built.
        if (auto* edit = qobject_cast<QLineEdit*>(controls_.Widget(option.control)); edit && !text.empty())
            edit->setText(Q(text));
    }
    for (const ChoiceOption& option : kChoiceOptions) {
        if (auto* combo = qobject_cast<QComboBox*>(controls_.Widget(option.control)))
            combo->setCurrentIndex(ChoiceIndex(option, settings.options.*option.value));
    }
    // The output folder is kept by the controller, not in a widget; Options() reads it back from
    // there.
    for (const FolderOption& option : kFolderOptions) controller_.SetOutputFolder(settings.options.*option.value);
    if (settings.alwaysOnTop) {
        // setChecked does not emit clicked, the signal ConnectCommands listens to, so the flag has
        // to be applied directly.
        controls_.alwaysOnTopCheck->setChecked(true);
        ApplyAlwaysOnTop(true);
    }
}

// The reverse of ApplyOptions, walking the same option tables. A flag without a check box is read
// as false, while a text or choice without its control keeps the default of JobOptions.
JobOptions MainWindow::Options() const {
    JobOptions options;
    for (const FlagOption& option : kFlagOptions) {
        const auto* check = qobject_cast<const QCheckBox*>(controls_.Widget(option.control));
        options.*option.value = check && check->isChecked();
    }
    for (const TextOption& option : kTextOptions) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(controls_.Widget(option.control)))
            options.*option.value = edit->text().toStdU16String();
    }
    for (const ChoiceOption& option : kChoiceOptions) {
        if (const auto* combo = qobject_cast<const QComboBox*>(controls_.Widget(option.control)))
            options.*option.value = ChoiceAt(option, combo->currentIndex());
    }
    for (const FolderOption& option : kFolderOptions) options.*option.value = controller_.OutputFolder();
    return options;
}

void MainWindow::ApplyAlwaysOnTop(bool on) {
    // Both values are read before the flag changes, since that change hides the window. In the
    // constructor the window is not visible yet, so only the flag is set and showing it is left to
    // the caller.
    const bool wasVisible = isVisible();
    const QPoint where = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window flag hides the window; show it again where it was.
    if (wasVisible) {
        move(where);
        show();
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window can be shown again, for instance by ApplyAlwaysOnTop or ComeToFront; the fitting
    // belongs to the first time only.
    if (shownOnce_) return;
    shownOnce_ = true;
    FitToScreen();
    // Once more when the window manager has framed the window.
    QTimer::singleShot(0, this, &MainWindow::FitToScreen);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void MainWindow::LayOut() { LayOutControls(this, controls_, jobView_.Bar(), scale_, controller_.Look().JobRunning()); }

void MainWindow::FitToScreen() {
    if (const QScreen* where = screen()) FitInto(where->availableGeometry());
}

void MainWindow::FitInto(const QRect& available) {
    // Before the native window exists there are no margins to ask for, and the frame counts as
    // empty.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The scale is worked out from the unscaled client size, not from the present one, so repeated
    // calls do not shrink the window step by step.
    const double factor = FitScale(QSize(kClientWidth, kClientHeight), frame, available.size());
    if (factor != scale_) {
        // A window of the smallest size stays so at the new scale.
        const bool smallest = size() == minimumSize();
        // The new scale is stored first because LayOut reads it. The minimum size must be lowered
        // before the resize below, which would otherwise be held at the old minimum.
        scale_ = factor;
        ApplyScaledFont(this, factor);
        setMinimumSize(SmallestClientSize(factor));
        if (smallest || width() > available.width() || height() > available.height()) resize(minimumSize());
        LayOut();
    }
    // Shrunk to fit: keep the frame inside the available area too.
    if (factor == 1.0 || !isVisible()) return;
    // The whole frame is compared, not just the client area, so the title bar and borders count as
    // well. The window moves only when its corner has to change.
    const QPoint inside = KeptInside(frameGeometry(), available);
    if (inside != frameGeometry().topLeft()) move(inside);
}

void MainWindow::SetDropHighlight(bool on) {
    dropHighlight_ = on;
    // Works on a copy of the list's own palette, so its other colours stay as they are.
    QPalette palette = controls_.list->palette();
    palette.setColor(QPalette::Base, on ? kListHighlight : kListWhite);
    controls_.list->setPalette(palette);
    controls_.list->viewport()->update();
}

void MainWindow::AddFilesFromDesktop(const std::vector<std::u16string>& files) { controller_.AddGivenFiles(files); }

void MainWindow::ComeToFront() {
    // raise() and activateWindow() do not bring back a minimised window, so it is restored first.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

// The event type alone decides the cast, so whoever posts one of these types must post the
// matching class: TextEvent for progress, JobDoneEvent for the result, PathsEvent for drops.
// Everything else must reach QWidget::event, which calls closeEvent, showEvent and resizeEvent.
bool MainWindow::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == AppEventType(WM_APP_PROGRESS)) {
        controller_.JobProgress(static_cast<TextEvent*>(event)->Text());
        return true;
    }
    if (type == AppEventType(WM_APP_JOB_DONE)) {
        controller_.JobDone(static_cast<JobDoneEvent*>(event)->Outcome());
        return true;
    }
    if (type == AppEventType(WM_APP_FILES_DROPPED)) {
        controller_.FilesDropped(static_cast<PathsEvent*>(event)->Paths());
        return true;
    }
    return QWidget::event(event);
}

SettingsSnapshot MainWindow::Snapshot() const {
    SettingsSnapshot state = controller_.Snapshot(Options());
    // The outer rectangle is known once the window has been on screen.
    state.rectValid = testAttribute(Qt::WA_WState_Created);
    state.left = pos().x();
    state.top = pos().y();
    state.alwaysOnTop = controls_.alwaysOnTopCheck->isChecked();
    return state;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A refusal keeps the window open with nothing saved and the drop targets still registered.
    if (!controller_.CloseRequested()) {
        event->ignore();
        return;
    }
    // Saved while the controls still hold the user's choices, since Snapshot reads them from the
    // widgets.
    SaveSettings(Snapshot());
    RevokeDropTargets();
    event->accept();
}

// WindowView

void MainWindow::ShowStatus(const std::u16string& text) { controls_.status->setText(Q(text)); }

void MainWindow::ShowRows(const std::vector<std::u16string>& rows) { controls_.list->SetRows(rows); }

// Adds to the selection and clears nothing. item() gives null for a row outside the list, so such
// rows are passed over and a scrollTo of -1 scrolls nowhere.
void MainWindow::ShowSelection(const std::vector<int>& rows, int scrollTo) {
    for (int row : rows) {
        if (QListWidgetItem* item = controls_.list->item(row)) item->setSelected(true);
    }
    if (QListWidgetItem* item = controls_.list->item(scrollTo)) controls_.list->scrollToItem(item);
}

void MainWindow::ShowJob(const JobLook& look) {
    jobView_.Show(look);
    // The layout depends on whether a job runs, so it has to follow every change of the job's
    // look.
    LayOut();
}

void MainWindow::ShowOutputPlace(const std::vector<std::u16string>& items, int selected) {
    QComboBox* combo = controls_.outputPlaceCombo;
    // Clearing and refilling would otherwise send index changes for states that exist only halfway
    // through.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::u16string& item : items) {
        combo->addItem(Q(item));
        // A long folder is cut in the box; its tooltip is the whole path.
        combo->setItemData(combo->count() - 1, Q(item), Qt::ToolTipRole);
    }
    combo->setCurrentIndex(selected);
}

std::optional<std::u16string> MainWindow::AskForOutputFolder(const std::u16string& start) {
    // The qualified name is needed: inside the class the plain one finds this member, not the free
    // function. AskYesNo below does the same.
    return quillet::AskForOutputFolder(this, start);
}

void MainWindow::ShowNotice(const Notice& notice) { ShowMessage(this, notice.icon, Q(notice.caption), Q(notice.text)); }

bool MainWindow::AskYesNo(const std::u16string& caption, const std::u16string& text) {
    return quillet::AskYesNo(this, Q(caption), Q(text));
}

SummaryAnswer MainWindow::ShowSummary(const SummaryBox& box) { return ShowJobSummary(this, box); }

bool MainWindow::OpenPath(const std::u16string& path) { return OpenWithDesktop(path); }

// On the next turn of the loop: this may run inside closeEvent.
void MainWindow::CloseSoon() { QTimer::singleShot(0, this, &QWidget::close); }

}  // namespace quillet
