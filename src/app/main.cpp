// Start-up: the application object, the hand-over to a running instance, Qt's
// translations, the UI font and icon, the settings, the main window at its
// remembered place with the files given on the command line, then the event
// loop until it closes.
#include <QApplication>
#include <QStyle>

#include <chrono>

#include "app/app_icon.h"
#include "app/command_line_files.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "window/settings_file.h"
#include "app/single_instance.h"
#include "app/startup_probe.h"
#include "app/ui_font.h"
#include "app/window_placement.h"

int main(int argc, char** argv) {
    const auto mainStart = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    // A start while the program runs hands its files to the running window.
    const std::vector<std::u16string> files = quillet::CommandLineFiles(argc, argv);
    quillet::SingleInstance instance(quillet::RuntimeFolder());
    if (instance.Claim(files) == quillet::SingleInstance::Role::HandedOver) return 0;

    quillet::InstallQtTranslations(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(quillet::AppIcon());
    QApplication::setFont(quillet::MakeUiFont());

    const quillet::AppSettings settings = quillet::LoadSettings();
    quillet::MainWindow window(settings);
    // The frame is not known before the window is shown: the title bar is
    // taken as the style's height of one, as wide as the window.
    const int titleHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (settings.valid && quillet::SavedPositionUsable(settings.left, settings.top, window.width(), titleHeight)) {
        window.move(settings.left, settings.top);
    }
    window.AddFilesFromDesktop(files);  // after the restored list
    instance.SetHandler([&window](std::vector<std::u16string> handed) {
        window.AddFilesFromDesktop(handed);
        window.ComeToFront();
    });
    quillet::InstallStartupProbe(&window, mainStart);
    window.show();
    app.exec();
    return 0;
}
