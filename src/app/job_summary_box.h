#pragma once
// The summary box of a job (window/summary_box.h) as a message box: title,
// icon and body, the merge log behind "显示详细信息", and "打开文件" /
// "打开文件夹" where the summary offers them. A long body scrolls inside the
// box, which never grows past the screen.
#include "window/summary_box.h"

class QMessageBox;
class QWidget;

namespace quillet {

// Shows the box and returns the button chosen.
SummaryAnswer ShowJobSummary(QWidget* owner, const SummaryBox& summary);

// Puts the box's text into a scroll area no taller than its screen allows
// (with room for the title bar, the buttons and the details).
void BoundToScreen(QMessageBox& box);

}  // namespace quillet
