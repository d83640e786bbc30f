#pragma once
// The one window of the program on Qt Widgets: it opens with the control
// table's client area (shrunk as a whole on a screen too small for it) and
// can be enlarged or maximised; it holds the table's controls, the progress bar and
// the drop targets, draws what the window controller hands it and passes the
// user's actions to it. What the window does is the controller's
// (window/window_controller.h); this class only wires widgets to it.
#include <QWidget>

#include <memory>

#include "app/controls.h"
#include "app/job_view.h"
#include "app/window_reporter.h"
#include "window/settings_file.h"
#include "window/window_controller.h"

namespace quillet {

class DropTarget;

class MainWindow : public QWidget, private WindowView {
public:
    // Builds the controls, registers the drop targets and applies `settings`
    // (options, restored list). The position is the caller's.
    explicit MainWindow(const AppSettings& settings);
    ~MainWindow() override;

    const FileList& List() const { return controller_.List(); }
    const Controls& Ui() const { return controls_; }
    const WindowController& Controller() const { return controller_; }
    bool Busy() const { return controller_.Busy(); }
    bool DropHighlight() const { return dropHighlight_; }

    // Files the program was started with, or that a later start handed over:
    // one batch in the order given (folders expanded in their place, repeats
    // dropped), with the result in the status line.
    void AddFilesFromDesktop(const std::vector<std::u16string>& files);
    // Shows the window in front of the others, restored if it was minimised.
    void ComeToFront();
    // Tints the list while a drag that carries files is over it or the window.
    void SetDropHighlight(bool on);

    // Shrinks the whole window (controls and font) when 780 x 612 does not
    // fit `available` with its frame; a window that fits keeps the table's
    // scale. Done by itself when the window is first shown.
    void FitInto(const QRect& available);
    double Scale() const { return scale_; }

    // The options as the controls show them.
    JobOptions Options() const;
    // What closing the window would save now.
    SettingsSnapshot Snapshot() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // WindowView
    void ShowStatus(const std::u16string& text) override;
    void ShowRows(const std::vector<std::u16string>& rows) override;
    void ShowSelection(const std::vector<int>& rows, int scrollTo) override;
    void ShowJob(const JobLook& look) override;
    void ShowOutputPlace(const std::vector<std::u16string>& items, int selected) override;
    void ShowNotice(const Notice& notice) override;
    bool AskYesNo(const std::u16string& caption, const std::u16string& text) override;
    SummaryAnswer ShowSummary(const SummaryBox& box) override;
    std::optional<std::u16string> AskForOutputFolder(const std::u16string& start) override;
    bool OpenPath(const std::u16string& path) override;
    void CloseSoon() override;

    void ConnectCommands();
    void RegisterDropTargets();
    void RevokeDropTargets();
    void ApplyOptions(const AppSettings& settings);
    void ApplyAlwaysOnTop(bool on);
    void FitToScreen();
    void LayOut();
    std::vector<int> SelectedRows() const;

    Controls controls_;
    JobView jobView_;
    WindowReporter reporter_;
    WindowController controller_;
    double scale_ = 1.0;  // of the table's geometry, below 1 on a screen too small
    bool shownOnce_ = false;
    bool dropHighlight_ = false;
    DropTarget* windowDropTarget_ = nullptr;
    DropTarget* listDropTarget_ = nullptr;
};

}  // namespace quillet
