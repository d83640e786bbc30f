/*
 * Picks the interface font by filtering a fixed preference list against the installed families,
 * keeping the list's order so that the first survivor becomes the main face.
 */
#include "app/ui_font.h"

#include <QApplication>
#include <QFontDatabase>

namespace quillet {

QStringList UiFontCandidates() {
    return {QStringLiteral("Microsoft YaHei UI"), QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Source Han Sans SC"),
            QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK TC")};
}

QFont MakeUiFont() {
    const QStringList installed = QFontDatabase::families();
    QStringList chosen;
    for (const QString& family : UiFontCandidates()) {
        if (installed.contains(family, Qt::CaseInsensitive)) chosen << family;
    }
    // With no candidate installed the default font goes back unchanged, without the size and
    // weight set below.
    if (chosen.isEmpty()) return QApplication::font();
    QFont font(chosen.front());
    // The other installed candidates fill in characters the first one lacks.
    font.setFamilies(chosen);
    font.setPixelSize(15);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace quillet
