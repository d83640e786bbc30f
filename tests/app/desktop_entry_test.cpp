// The desktop entry: valid for the desktop's own checker, offered for every
// kind of file the program converts, found by its name and by "PDF".
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "filelist/file_kind.h"

namespace {

const QString kEntry = QStringLiteral(QUILLET_SOURCE_DIR "/resources/quillet.desktop");

// The value of `key` in the [Desktop Entry] group, read as the text it is.
QString EntryValue(const QString& key) {
    QFile file(kEntry);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QString prefix = key + u'=';
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(prefix)) return line.mid(prefix.size());
    }
    return QString();
}

QStringList EntryList(const QString& key) { return EntryValue(key).split(u';', Qt::SkipEmptyParts); }

}  // namespace

class DesktopEntryTest : public QObject {
    Q_OBJECT

private slots:
    void passesDesktopFileValidate() {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
        QProcess process;
        process.start(validator, {kEntry});
        QVERIFY(process.waitForFinished(30000));
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY2(process.exitCode() == 0, output.constData());
        QVERIFY2(output.isEmpty(), output.constData());  // not even a hint
    }

    // Files handed over by the file manager arrive as arguments.
    void opensFilesGivenByTheDesktop() {
        QCOMPARE(EntryValue(QStringLiteral("Exec")), QStringLiteral("quillet %F"));
        const QStringList keywords = EntryList(QStringLiteral("Keywords"));
        QVERIFY(keywords.contains(QStringLiteral("Quillet")));
        QVERIFY(keywords.contains(QStringLiteral("PDF")));
    }

    // Every extension the program converts maps to a listed type (or to an
    // alias of one), so "open with" offers the program for all of them.
    void listsTheTypeOfEverySupportedExtension() {
        const QStringList listed = EntryList(QStringLiteral("MimeType"));
        QMimeDatabase database;
        for (const quillet::SupportedExtension& entry : quillet::SupportedExtensions) {
            const QString name = QStringLiteral("x") + QString::fromUtf16(entry.extension.data(),
                                                                          qsizetype(entry.extension.size()));
            const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
            bool found = listed.contains(type.name());
            for (const QString& alias : type.aliases()) found = found || listed.contains(alias);
            QVERIFY2(found, qPrintable(name + u' ' + type.name()));
        }
    }
};

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "desktop_entry_test.moc"
