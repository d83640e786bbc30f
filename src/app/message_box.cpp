/*
 * Shows modal message boxes and waits for the answer. Both functions force plain text, so file
 * names that look like markup appear literally.
 */
#include "app/message_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace quillet {
namespace {

QMessageBox::Icon IconOf(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    }
    // Reached only by a value outside the listed cases; the box then has no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

void ShowMessage(QWidget* owner, BoxIcon icon, const QString& caption, const QString& text) {
    QMessageBox box(IconOf(icon), caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    // Set by hand, so these captions do not depend on Qt's translations.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::No);
    // Escape counts as No as well.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace quillet
