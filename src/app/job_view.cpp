/*
 * Brings the main window's widgets in line with a JobLook: which of them can be used, the double
 * role of the convert button, the progress bar and the marked list row. Show sets all of these
 * from the look on every call and remembers nothing of the previous one, so it can be called again
 * after any change of job state or of a check box that options depend on.
 */
#include "app/job_view.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/controls.h"
#include "app/file_list_box.h"
#include "window/option_table.h"
#include "window/window_view.h"

namespace quillet {
namespace {

QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

const ControlEntry& EntryOf(ControlId id) {
    for (const ControlEntry& entry : kControls) {
        if (entry.id == id) return entry;
    }
    // Fallback for an id missing from the table, so that a reference can always be returned.
    return kControls.front();
}

}  // namespace

JobView::JobView(const Controls& controls, QWidget* window) : controls_(controls), bar_(new QProgressBar(window)) {
    bar_->setObjectName(QStringLiteral("jobProgress"));
    bar_->setTextVisible(true);
    // Qt replaces %v by the value and %m by the maximum, as in "3/10".
    bar_->setFormat(QStringLiteral("%v/%m"));
    bar_->setAlignment(Qt::AlignCenter);
    bar_->setAccessibleName(QStringLiteral("转换进度"));
    bar_->hide();
}

void JobView::Show(const JobLook& look) {
    const bool editable = look.ListEnabled();
    for (ControlId id : {kAddFilesButton, kAddFolderButton, kRemoveButton, kClearButton, kUpButton, kDownButton,
                         kTopButton, kBottomButton}) {
        if (QPushButton* button = controls_.Button(id)) button->setEnabled(editable);
    }
    controls_.list->setEnabled(editable);
    // The options as the job was started with them, until it has ended; an
    // option used with a check box counts only with it ticked.
    auto usable = [this](ControlId usedWith) {
        const auto* check = qobject_cast<QCheckBox*>(controls_.Widget(usedWith));
        // An option whose usedWith names no check box is not tied to one and counts as usable.
        return !check || check->isChecked();
    };
    for (const FlagOption& option : kFlagOptions)
        controls_.Widget(option.control)->setEnabled(editable && usable(option.usedWith));
    for (const TextOption& option : kTextOptions)
        controls_.Widget(option.control)->setEnabled(editable && usable(option.usedWith));
    // Choice and folder options depend on no check box, only on whether the list may be edited.
    for (const ChoiceOption& option : kChoiceOptions) controls_.Widget(option.control)->setEnabled(editable);
    for (const FolderOption& option : kFolderOptions) controls_.Widget(option.control)->setEnabled(editable);

    const bool running = look.JobRunning();
    // The same button starts a job and cancels it, so text and tooltip change together; when idle
    // they come from the table again.
    controls_.convertButton->setText(running ? Q(kCancelConvertText) : Q(EntryOf(kConvertButton).text));
    controls_.convertButton->setToolTip(running ? Q(kCancelToolTip) : Q(ToolTipOf(kConvertButton)));
    controls_.convertButton->setEnabled(look.ConvertEnabled());

    // The range goes first, because QProgressBar ignores a value outside its current range. A
    // maximum of 0 makes Qt show a busy indicator instead of a share.
    bar_->setRange(0, look.progressMaximum);
    bar_->setValue(look.progressValue);
    bar_->setVisible(running);
    // Without a running job the mark is cleared, whatever row the look still holds.
    controls_.list->SetActiveRow(running ? look.activeRow : -1);
}

}  // namespace quillet
