#pragma once
// Message boxes with the window controller's captions and icons, their text
// as plain text (never markup).
#include <QString>

#include "window/summary_box.h"

class QWidget;

namespace quillet {

void ShowMessage(QWidget* owner, BoxIcon icon, const QString& caption, const QString& text);
// 是 (true) or 否, 否 being the default.
bool AskYesNo(QWidget* owner, const QString& caption, const QString& text);

}  // namespace quillet
