#pragma once
// Qt's own texts in Chinese: the buttons of message boxes ("确定"), the file
// dialogs (打开, 取消, 查找范围) and the context menus of edit fields. The
// window's texts are Chinese whatever the desktop's language, so Qt's texts
// follow: a Chinese system locale picks its own variant (traditional or
// simplified), any other locale gets simplified Chinese.
#include <QLocale>

class QCoreApplication;

namespace quillet {

// The locale whose Qt translations go with the window's texts.
QLocale QtTranslationLocale(const QLocale& system);

// Loads Qt's translations for QtTranslationLocale(QLocale::system()) from
// Qt's translations folder and installs them in `app`. Returns false (and Qt
// keeps its English texts) when the translation files are not installed.
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace quillet
