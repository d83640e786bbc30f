// Start-up: the application object, the UI font and icon, the settings, the
// main window at its remembered place, then the event loop until it closes.
#include <QApplication>

#include <chrono>

#include "app/app_icon.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/settings_file.h"
#include "app/startup_probe.h"
#include "app/ui_font.h"
#include "app/window_placement.h"

int main(int argc, char** argv) {
    const auto mainStart = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    quillet::InstallQtTranslations(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(quillet::AppIcon());
    QApplication::setFont(quillet::MakeUiFont());

    const quillet::AppSettings settings = quillet::LoadSettings();
    quillet::MainWindow window(settings);
    if (settings.valid && quillet::SavedPositionUsable(settings.left, settings.top, window.size())) {
        window.move(settings.left, settings.top);
    }
    quillet::InstallStartupProbe(&window, mainStart);
    window.show();
    app.exec();
    return 0;
}
