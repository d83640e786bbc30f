/*
 * Blocks in a nested event loop until the user closes the box, which offers only OK.
 */
#include "app/message_box.h"

namespace quillet {

void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace quillet
