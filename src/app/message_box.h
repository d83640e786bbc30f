#pragma once
// A modal message box with the program's caption, text and icon kind. The
// text is shown as it is (never as markup), since it may hold file names.
#include <QMessageBox>
#include <QString>

namespace quillet {

void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text);

}  // namespace quillet
