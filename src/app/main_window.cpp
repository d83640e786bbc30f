#include "app/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/about_text.h"
#include "app/app_events.h"
#include "app/desktop_opener.h"
#include "app/drop_target.h"
#include "app/file_list_box.h"
#include "app/job_summary_box.h"
#include "app/list_context_menu.h"
#include "app/merge_name_check.h"
#include "app/message_box.h"
#include "app/shortcuts.h"
#include "app/window_fit.h"
#include "app/window_reporter.h"
#include "filelist/path_helpers.h"
#include "job/conversion_worker.h"
#include "platform/files.h"

namespace quillet {
namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// A caption, the system menu, the minimise and close buttons; no maximise
// button and, with the fixed size, no sizing border.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowCloseButtonHint;

const QColor kListWhite(255, 255, 255);
const QColor kListHighlight(255, 255, 200);  // light yellow while a drag hovers

std::u16string MergeNameOf(const QLineEdit* edit) { return LimitMergeName(edit->text().toStdU16String()); }

}  // namespace

MainWindow::MainWindow(const AppSettings& settings)
    : QWidget(nullptr, kWindowFlags),
      controls_(CreateControls(this)),
      view_(list_, controls_.list, controls_.status, this),
      jobView_(controls_, this),
      reporter_(std::make_unique<WindowReporter>(this)) {
    setWindowTitle(QStringLiteral("Orvel PDF工具"));
    setFixedSize(kClientWidth, kClientHeight);
    ConnectCommands();
    RegisterDropTargets();
    ApplySettings(settings);
}

MainWindow::~MainWindow() {
    // The worker posts to this window; it must be finished before the window
    // goes. Its remaining events are discarded with the window.
    if (worker_.joinable()) {
        if (busy_) cancel_->Cancel();
        worker_.join();
    }
    RevokeDropTargets();
}

void MainWindow::ConnectCommands() {
    auto on = [this](ControlId id, auto action) {
        if (QPushButton* button = controls_.Button(id)) connect(button, &QPushButton::clicked, this, action);
    };
    on(kAddFilesButton, [this] { view_.AddFilesDialog(); });
    on(kAddFolderButton, [this] { view_.AddFolderDialog(); });
    on(kRemoveButton, [this] { view_.RemoveSelected(); });
    on(kClearButton, [this] { view_.ClearList(); });
    on(kUpButton, [this] { view_.MoveSelected(MoveDirection::Up); });
    on(kDownButton, [this] { view_.MoveSelected(MoveDirection::Down); });
    on(kTopButton, [this] { view_.MoveSelected(MoveDirection::Top); });
    on(kBottomButton, [this] { view_.MoveSelected(MoveDirection::Bottom); });
    on(kConvertButton, [this] {
        if (jobView_.Running()) {
            CancelConversion();
        } else {
            StartConversion();
        }
    });
    connect(controls_.alwaysOnTopCheck, &QCheckBox::clicked, this, [this](bool checked) { ApplyAlwaysOnTop(checked); });
    // The name is used only when merging.
    connect(controls_.mergeCheck, &QCheckBox::toggled, controls_.mergeName, &QWidget::setEnabled);
    controls_.mergeName->setEnabled(controls_.mergeCheck->isChecked());

    FileListBox* list = controls_.list;
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this, list](QListWidgetItem* item) { OpenRow(list->row(item)); });
    list->SetRowsDropped([this](const std::vector<int>& rows, int before) { view_.MoveRowsBefore(rows, before); });
    auto press = [this](ControlId id) {
        return [button = controls_.Button(id)] { button->click(); };
    };
    new ListContextMenu(list, {[this](int row) { OpenRow(row); }, [this](int row) { OpenRowFolder(row); },
                               press(kRemoveButton), press(kTopButton), press(kBottomButton),
                               [this] { ShowMessage(this, QMessageBox::Information, Q(AboutCaption()), Q(AboutText())); }});
    InstallShortcuts(this, controls_, [this] { return busy_; });
}

const std::u16string* MainWindow::EntryAt(int row) const {
    if (row < 0 || row >= static_cast<int>(list_.Size())) return nullptr;
    return &list_.Entries()[static_cast<std::size_t>(row)];
}

void MainWindow::OpenRow(int row) {
    if (const std::u16string* path = EntryAt(row)) OpenWithDesktop(this, *path);
}

void MainWindow::OpenRowFolder(int row) {
    if (const std::u16string* path = EntryAt(row)) OpenContainingFolder(this, *path);
}

void MainWindow::RegisterDropTargets() {
    auto highlight = [this](bool on) { SetDropHighlight(on); };
    windowDropTarget_ = RegisterDropTarget(this, this, highlight);
    listDropTarget_ = RegisterDropTarget(controls_.list ? controls_.list->viewport() : nullptr, this, highlight);
    if (listDropTarget_) {
        // Rows dragged within the list are the list's own matter.
        listDropTarget_->SetPassThrough([list = controls_.list](const QMimeData* data) { return list->CarriesOwnRows(data); });
    }
    if (!windowDropTarget_ && !listDropTarget_) {
        SetStatus(u"拖放注册失败（无法从资源管理器拖入），请改用“添加文件”按钮。");
    }
}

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

void MainWindow::ApplySettings(const AppSettings& settings) {
    if (settings.mergePdf) controls_.mergeCheck->setChecked(true);
    if (settings.alwaysOnTop) {
        controls_.alwaysOnTopCheck->setChecked(true);
        ApplyAlwaysOnTop(true);
    }
    if (!settings.mergeName.empty()) controls_.mergeName->setText(Q(settings.mergeName));
    if (settings.files.empty()) return;
    for (const std::u16string& path : settings.files) list_.AppendRestored(path);
    view_.RefreshListBox();
    SetStatus(FormatText(u"已恢复上次的 %d 个文件（如不需要，点“清空列表”）", {static_cast<long long>(list_.Size())}));
}

void MainWindow::ApplyAlwaysOnTop(bool on) {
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
    if (shownOnce_) return;
    shownOnce_ = true;
    FitToScreen();
    // Once more when the window manager has framed the window.
    QTimer::singleShot(0, this, &MainWindow::FitToScreen);
}

void MainWindow::FitToScreen() {
    if (const QScreen* where = screen()) FitInto(where->availableGeometry());
}

void MainWindow::FitInto(const QRect& available) {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const double factor = FitScale(QSize(kClientWidth, kClientHeight), frame, available.size());
    if (factor != scale_) {
        scale_ = factor;
        ApplyWindowScale(this, controls_, factor);
    }
    // Shrunk to fit: keep the frame inside the available area too.
    if (factor == 1.0 || !isVisible()) return;
    const QPoint inside = KeptInside(frameGeometry(), available);
    if (inside != frameGeometry().topLeft()) move(inside);
}

void MainWindow::SetStatus(const std::u16string& text) { controls_.status->setText(Q(text)); }

void MainWindow::SetDropHighlight(bool on) {
    dropHighlight_ = on;
    QPalette palette = controls_.list->palette();
    palette.setColor(QPalette::Base, on ? kListHighlight : kListWhite);
    controls_.list->setPalette(palette);
    controls_.list->viewport()->update();
}

void MainWindow::StartConversion() {
    if (busy_) return;
    if (list_.Empty()) {
        ShowMessage(this, QMessageBox::Warning, QStringLiteral("提示"), QStringLiteral("请先添加需要转换的文件！"));
        return;
    }
    auto job = std::make_unique<ConvertJob>();
    job->mergeName = MergeNameOf(controls_.mergeName);
    job->merge = controls_.mergeCheck->isChecked();
    job->files = list_.Entries();
    if (job->merge) {
        // Refused now rather than failing once every file is converted.
        const std::u16string problem = MergeNameProblem(job->mergeName);
        if (!problem.empty()) {
            ShowMessage(this, QMessageBox::Warning, QStringLiteral("提示"), Q(problem));
            return;
        }
    }
    const int fileCount = static_cast<int>(job->files.size());

    busy_ = true;
    SetStatus(u"正在处理，请稍候...");
    if (worker_.joinable()) worker_.join();  // a finished job's thread
    cancel_ = std::make_unique<CancelToken>();
    jobView_.Begin(fileCount);
    if (!StartConversionThread(job, *reporter_, worker_, *cancel_)) {
        busy_ = false;
        jobView_.End();
        jobView_.Ready();
        ShowMessage(this, QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("无法创建工作线程。"));
    }
}

void MainWindow::CancelConversion() {
    if (!jobView_.Running() || cancel_->IsCancelled()) return;
    cancel_->Cancel();
    jobView_.CancelRequested();
    SetStatus(u"正在取消，请稍候...");
}

bool MainWindow::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == AppEventType(WM_APP_PROGRESS)) {
        OnProgress(static_cast<TextEvent*>(event)->Text());
        return true;
    }
    if (type == AppEventType(WM_APP_JOB_DONE)) {
        auto* done = static_cast<JobDoneEvent*>(event);
        OnJobDone(done->Text(), done->Outcome());
        return true;
    }
    if (type == AppEventType(WM_APP_FILES_DROPPED)) {
        OnFilesDropped(static_cast<PathsEvent*>(event)->Paths());
        return true;
    }
    return QWidget::event(event);
}

void MainWindow::OnProgress(const std::u16string& text) {
    // Once cancelled, the status line says so until the job has stopped.
    if (cancel_ && cancel_->IsCancelled() && jobView_.Running()) return;
    SetStatus(text);
    jobView_.ShowProgress(text);
}

void MainWindow::OnJobDone(const std::u16string& text, const JobOutcome& outcome) {
    if (askingToQuit_) {
        doneWhileAsking_.emplace(text, outcome);
        return;
    }
    const std::size_t lineFeed = text.find(u'\n');
    const std::u16string title = lineFeed == std::u16string::npos ? std::u16string(u"完成") : text.substr(0, lineFeed);
    const std::u16string body = lineFeed == std::u16string::npos ? text : text.substr(lineFeed + 1);
    SetStatus(u"就绪");
    jobView_.End();
    // The worker posted this as its last act; its thread is about to end.
    if (worker_.joinable()) worker_.join();
    if (quitAfterJob_) {
        // The user chose to cancel and quit: no summary, just the close, on
        // the next turn of the loop (this may run inside closeEvent).
        busy_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    ShowJobSummary(this, Q(title), Q(body), outcome);
    busy_ = false;
    jobView_.Ready();
}

void MainWindow::OnFilesDropped(const std::vector<std::u16string>& paths) {
    std::vector<std::u16string> batch;
    for (const std::u16string& path : paths) {
        const EntryType type = GetEntryType(path);
        if (type == EntryType::None) continue;
        if (type == EntryType::Directory) {
            ScanFolder(path, batch);
        } else {
            batch.push_back(path);
        }
    }
    if (batch.empty()) {
        SetStatus(u"拖入的内容里没有可转换的文件（支持 jpg/jpeg/png/bmp/gif/tif/tiff、doc/docx/rtf/txt、ppt/pptx、pdf）");
        return;
    }
    view_.AddAndReport(batch);
}

void MainWindow::AddFilesFromDesktop(const std::vector<std::u16string>& files) {
    if (!files.empty()) view_.AddAndReport(files);
}

void MainWindow::ComeToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

SettingsSnapshot MainWindow::Snapshot() const {
    SettingsSnapshot state;
    // The outer rectangle is known once the window has been on screen.
    state.rectValid = testAttribute(Qt::WA_WState_Created);
    state.left = pos().x();
    state.top = pos().y();
    state.mergePdf = controls_.mergeCheck->isChecked();
    state.alwaysOnTop = controls_.alwaysOnTopCheck->isChecked();
    state.mergeName = MergeNameOf(controls_.mergeName);
    state.files = list_.Entries();
    return state;
}

bool MainWindow::AskCancelAndQuit() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("正在转换，是否取消并退出？"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (busy_) {
        // Closed once the job has stopped; the summary box, should it be open,
        // is the job's own answer and closes first.
        event->ignore();
        if (!jobView_.Running() || quitAfterJob_) return;
        askingToQuit_ = true;
        const bool quit = AskCancelAndQuit();
        askingToQuit_ = false;
        if (quit) quitAfterJob_ = true;
        if (doneWhileAsking_) {
            // The job ended while the question was open: 是 closes without a
            // summary, 否 shows the summary as usual.
            auto [text, outcome] = std::move(*doneWhileAsking_);
            doneWhileAsking_.reset();
            OnJobDone(text, outcome);
        } else if (quit) {
            CancelConversion();
        }
        return;
    }
    SaveSettings(Snapshot());
    RevokeDropTargets();
    event->accept();
}

}  // namespace quillet
