#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quillet {

QLocale QtTranslationLocale(const QLocale& system) {
    if (system.language() != QLocale::Chinese) return QLocale(QLocale::Chinese, QLocale::China);
    if (system.script() == QLocale::TraditionalChineseScript) {
        // Qt ships one traditional variant; Hong Kong and Macau read it too.
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    }
    return QLocale(QLocale::Chinese, QLocale::China);
}

bool InstallQtTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // "qtbase" holds the texts of the widgets and dialogs.
    if (translator->load(QtTranslationLocale(QLocale::system()), QStringLiteral("qtbase"), QStringLiteral("_"),
                         folder)) {
        return QCoreApplication::installTranslator(translator);
    }
    delete translator;
    return false;
}

}  // namespace quillet
