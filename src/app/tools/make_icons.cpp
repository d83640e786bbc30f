// Writes the application icon images, quillet-<size>.png, into the folder
// given as the argument (resources/icons when run from the project root).
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "app/app_icon.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/icons");
    QDir().mkpath(folder);
    for (int size : quillet::kIconSizes) {
        const QString path = QStringLiteral("%1/quillet-%2.png").arg(folder).arg(size);
        if (!quillet::DrawAppIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
