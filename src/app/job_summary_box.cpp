/*
 * Runs a modal message box for a finished job and, once it is dismissed, opens whichever result
 * the user picked. The outcome decides both the icon and which open buttons exist; a button
 * pointer still null means that result was not offered.
 */
#include "app/job_summary_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/desktop_opener.h"
#include "platform/files.h"

namespace quillet {

void ShowJobSummary(QWidget* owner, const QString& title, const QString& body, const JobOutcome& outcome) {
    const bool troubled = outcome.failCount > 0 || outcome.skippedCount > 0 || outcome.mergeFailed;
    QMessageBox box(troubled ? QMessageBox::Warning : QMessageBox::Information, title, body, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    QPushButton* openFile = nullptr;
    QPushButton* openFolder = nullptr;
    if (!outcome.mergedFile.empty() && GetEntryType(outcome.mergedFile) == EntryType::File) {
        openFile = box.addButton(QStringLiteral("打开文件"), QMessageBox::ActionRole);
    }
    if (!outcome.outputFolder.empty() && GetEntryType(outcome.outputFolder) == EntryType::Directory) {
        openFolder = box.addButton(QStringLiteral("打开文件夹"), QMessageBox::ActionRole);
    }
    // Enter and Escape are both tied to Ok, so a result is opened only when its own button is
    // chosen.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    // The box has closed by now, so a failure to open shows its own message.
    if (openFile && box.clickedButton() == openFile) OpenWithDesktop(owner, outcome.mergedFile);
    if (openFolder && box.clickedButton() == openFolder) OpenFolder(owner, outcome.outputFolder);
}

}  // namespace quillet
