// The settings file on its own: what survives a save and a load, and what a
// damaged, absurd or unwritable file gives.
#include <QSettings>
#include <QtTest>

#include <fstream>

#include "window/settings_file.h"
#include "app/window_placement.h"
#include "platform/files.h"
#include "window_fixture.h"

using namespace quillet;
using quillet::test::PrivateEnvironment;

// The tests call the real load and save functions on a file inside one private environment, which
// all of them share. Most write the INI text by hand and load it, or save and then look at the
// file, so that each direction is checked without leaning on the other.
class SettingsFileTest : public QObject {
    Q_OBJECT

private:
    // Null until initTestCase, so nothing may use the environment's folders before that.
    std::unique_ptr<PrivateEnvironment> env_;
    QString Ini() const { return QString::fromStdU16String(SettingsFilePath()); }
    void WriteIni(const QByteArray& text) const { quillet::test::WriteFile(Ini(), text); }

private slots:
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }
    // Qt Test calls this before each test function and each data row, so no case reads a file left
    // by the one before. A missing file is fine: the failed removal is ignored.
    void init() { QFile::remove(Ini()); }

    void pathIsInTheConfigFolderWhichExistsBeforeAnySave() {
        QCOMPARE(Ini(), env_->Root() + QStringLiteral("/config/OrvelData/Quillet.ini"));
        QVERIFY(QFileInfo(env_->Root() + QStringLiteral("/config/OrvelData")).isDir());
        QVERIFY(!QFile::exists(Ini()));
        const AppSettings loaded = LoadSettings();
        QCOMPARE(loaded.valid, false);
        QCOMPARE(loaded.options.merge, false);
        QCOMPARE(loaded.alwaysOnTop, false);
        QCOMPARE(loaded.options.mergeName, std::u16string(u"转换结果"));
        QVERIFY(loaded.files.empty());
    }

    // Names with every character the INI syntax cares about, Chinese text and
    // bytes that are not UTF-8 all come back unchanged.
    void everyPathAndNameSurvives() {
        const QString folder = env_->NewFolder(QStringLiteral("names"));
        // Each name aims at a different trap: separators, quotes and the comment sign; the
        // "@ByteArray(" prefix with which QSettings marks its own encoded values; the backslash,
        // which is the escape character; and outer blanks, which an unquoted value would lose.
        QStringList names = {QStringLiteral("报告 2024.pdf"), QStringLiteral("a=b;c,d \"q\" #x.docx"),
                             QStringLiteral("@ByteArray(x).png"), QStringLiteral("back\\slash.txt"),
                             QStringLiteral(" leading and trailing .pdf ")};
        std::vector<std::u16string> paths = quillet::test::ToPaths(quillet::test::MakeFiles(folder, names));
        // A name holding the bytes 0xB1 0xA8 (GBK), which is not UTF-8.
        const std::u16string raw = folder.toStdU16String() + u"/" + PathFromNative("\xb1\xa8.pdf");
        // The file has to exist, since loading drops entries that name no file. NativePath must
        // give back the very bytes PathFromNative took in, or another file would be created here.
        std::ofstream(NativePath(raw)) << "x";
        paths.push_back(raw);

        SettingsSnapshot state;
        state.rectValid = true;
        // Negative on purpose: a screen to the left of the main one has such coordinates, and the
        // sign must survive.
        state.left = -1200;
        state.top = 35;
        state.options.merge = true;
        state.alwaysOnTop = true;
        state.options.mergeName = u"合并, 结果 = \"最终\"";
        state.options.paperSize = PaperSize::Letter;
        state.options.outputFolder = raw.substr(0, raw.rfind(u'/')) + u"/输出, 文件夹 = \"一\"";
        state.options.oddStart = true;
        state.files = paths;
        SaveSettings(state);

        const AppSettings loaded = LoadSettings();
        QCOMPARE(loaded.valid, true);
        QCOMPARE(loaded.left, -1200);
        QCOMPARE(loaded.top, 35);
        QCOMPARE(loaded.options.merge, true);
        QCOMPARE(loaded.alwaysOnTop, true);
        QVERIFY(loaded.options.mergeName == state.options.mergeName);
        QVERIFY(loaded.options == state.options);
        QVERIFY(loaded.files == paths);

        QFile file(Ini());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw bytes are checked as well, because a save and a load that were wrong in the same
        // way would still agree with each other.
        const QByteArray text = file.readAll();
        QVERIFY(text.contains(QStringLiteral("合并, 结果").toUtf8()));  // UTF-8 text
        QVERIFY(text.contains("PageSize=letter"));
        QVERIFY(text.contains("OddStart=1"));
        RemoveFile(raw);  // the temporary folder's clean-up cannot name it
    }

    // Entries that no longer name a file are dropped; the rest keep their order.
    void restoredListKeepsOnlyExistingFiles() {
        const QString folder = env_->NewFolder(QStringLiteral("restore"));
        const QStringList kept = quillet::test::MakeFiles(folder, {QStringLiteral("b.pdf"), QStringLiteral("a.pdf")});
        // A folder with a supported extension: only its type on disk, not its name, can rule it
        // out.
        QDir().mkpath(folder + QStringLiteral("/sub.pdf"));
        // Of the five entries, File2 is gone, File3 is a folder and File4 is empty, which leaves
        // b.pdf and a.pdf. That order is not alphabetical, so a load that sorted would fail.
        WriteIni(QStringLiteral("[Files]\nCount=5\nFile1=%1\nFile2=%2/gone.pdf\nFile3=%2/sub.pdf\nFile4=\nFile5=%3\n")
                     .arg(kept[0], folder, kept[1])
                     .toUtf8());
        QVERIFY(LoadSettings().files == quillet::test::ToPaths(kept));
    }

    // A paper size not understood is the original size; an output folder
    // longer than the settings keep is none (results beside their sources).
    void unknownPaperAndOverlongFolderGiveDefaults() {
        // The folder is 1101 characters long and is given up whole, as a shortened path would name
        // a different place. OddStart from the same section must still be read: a bad value does
        // not spoil its neighbours.
        WriteIni("[Options]\nPageSize=A3\nOddStart=1\nOutputFolder=/" + QByteArray(1100, 'f') + "\n");
        AppSettings loaded = LoadSettings();
        QCOMPARE(loaded.options.paperSize, PaperSize::Original);
        QVERIFY(loaded.options.outputFolder.empty());
        QVERIFY(loaded.options.oddStart);
        WriteIni("[Options]\nPageSize=A4\nOutputFolder=/srv/导出\n");
        loaded = LoadSettings();
        QCOMPARE(loaded.options.paperSize, PaperSize::A4);
        QVERIFY(loaded.options.outputFolder == u"/srv/导出");
    }

    // "%A" in a text stands for the path of a file that exists, filled in by the test itself. The
    // values of a row must follow the order of the columns.
    void damagedOrAbsurdFilesGiveDefaults_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("mergeName");
        const QString def = QStringLiteral("转换结果");
        // The length is given because the text starts with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[[\x01=\n\x80\x81", 10) << false << 0 << 0 << def;
        QTest::newRow("non-numeric values")
            << QByteArray("[Window]\nValid=yes\nLeft=abc\n[Files]\nCount=many\nFile1=%A\n") << false << 0 << 0 << def;
        // Digits at the start count and the rest is ignored: "1x" reads as 1 and "12px" as 12.
        QTest::newRow("leading digits count") << QByteArray("[Window]\nValid=1x\nLeft=12px\n") << true << 12 << 0 << def;
        // A number below the range of an int stops at its lowest value instead of wrapping round
        // to some plausible position.
        QTest::newRow("far off-screen and huge")
            << QByteArray("[Window]\nValid=1\nLeft=-99999999999999\n") << true << INT32_MIN << 0 << def;
        // Both files are found although File2 is missing, so a gap does not end the list, and the
        // count alone must not decide how long the load runs.
        QTest::newRow("count of a billion") << QByteArray("[Files]\nCount=1000000000\nFile1=%A\nFile3=%A\n")
                                            << false << 0 << 2 << def;
        QTest::newRow("negative count") << QByteArray("[Files]\nCount=-3\nFile1=%A\n") << false << 0 << 0 << def;
        // The count promises two, but the second key is cut off before its value, so just the
        // first file comes back.
        QTest::newRow("truncated in a key") << QByteArray("[Files]\nCount=2\nFile1=%A\nFil") << false << 0 << 1 << def;
        QTest::newRow("truncated in a section") << QByteArray("[Options]\nMergeName=月报\n[Wind") << false << 0 << 0
                                                << QStringLiteral("月报");
        QTest::newRow("empty merge name") << QByteArray("[Options]\nMergeName=\n") << false << 0 << 0 << def;
        // Unlike an overlong output folder, a long name is cut, here from 600 characters to 511.
        QTest::newRow("overlong merge name")
            << ("[Options]\nMergeName=" + QByteArray(600, 'm') + "\n") << false << 0 << 0 << QString(511, u'm');
    }
    void damagedOrAbsurdFilesGiveDefaults() {
        QFETCH(QByteArray, text);
        const QString folder = env_->NewFolder(QStringLiteral("damaged"));
        const QString existing = quillet::test::MakeFiles(folder, {QStringLiteral("A.pdf")}).front();
        text.replace("%A", existing.toUtf8());
        WriteIni(text);
        const AppSettings loaded = LoadSettings();
        QTEST(loaded.valid, "valid");
        QTEST(loaded.left, "left");
        QTEST(static_cast<int>(loaded.files.size()), "files");
        QTEST(QString::fromStdU16String(loaded.options.mergeName), "mergeName");
    }

    // The list is cut to 500 and keys beyond the new count go, even when the
    // old count was absurd.
    void saveKeepsFiveHundredAndRemovesStaleKeys() {
        WriteIni("[Files]\nCount=999999999\nFile7=/old\nFile600=/old\nFileX=/other\n[Other]\nKey=kept\n");
        SettingsSnapshot state;
        // Entries run from 0 while keys run from File1, so the last one kept, File500, holds
        // "/f/499". None of these files exists, which is why the result is read with QSettings:
        // LoadSettings would drop them.
        for (int i = 0; i < 600; ++i) state.files.push_back(u"/f/" + QString::number(i).toStdU16String());
        SaveSettings(state);
        QSettings ini(Ini(), QSettings::IniFormat);
        QCOMPARE(ini.value("Files/Count").toString(), QStringLiteral("500"));
        QCOMPARE(ini.value("Files/File500").toString(), QStringLiteral("/f/499"));
        QVERIFY(!ini.contains("Files/File501"));
        QVERIFY(!ini.contains("Files/File600"));
        QCOMPARE(ini.value("Files/FileX").toString(), QStringLiteral("/other"));  // not one of ours
        QCOMPARE(ini.value("Other/Key").toString(), QStringLiteral("kept"));
        // Without a window rectangle the position keys are not written.
        QVERIFY(!ini.contains("Window/Valid"));
    }

    // A regular file stands where the folder should be, so nothing can be created below it,
    // whatever rights the user running the test has. Saving must simply return, and loading then
    // gives an empty list.
    void unwritableFileIsIgnoredSilently() {
        const QString blocker = env_->NewFolder(QStringLiteral("blocked")) + QStringLiteral("/a-file");
        quillet::test::WriteFile(blocker);
        const std::u16string path = (blocker + QStringLiteral("/Quillet.ini")).toStdU16String();
        SettingsSnapshot state;
        state.files = {u"/x.pdf"};
        SaveSettingsTo(path, state);
        QVERIFY(!PathPresent(path));
        QCOMPARE(LoadSettingsFrom(path).files.size(), std::size_t(0));
        QVERIFY(!EnsureFolder(blocker.toStdU16String()));
        QVERIFY(!EnsureFolder(u""));
    }

    void savedPositionNeedsTheWholeTitleBarOnAScreen_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("usable");
        // The offscreen screen is 800 x 600 at (0, 0); the title bar is
        // 780 x 30 from the saved corner.
        QTest::newRow("top left corner") << 0 << 0 << true;
        // The bounds are inclusive: 570 + 30 is exactly the screen's 600, and 10 + 780 stays
        // within 800.
        QTest::newRow("title bar at the bottom edge") << 10 << 570 << true;
        QTest::newRow("partly off the left edge") << -700 << 10 << false;
        // 40 + 780 is 820, 20 past the right edge.
        QTest::newRow("partly off the right edge") << 40 << 10 << false;
        QTest::newRow("above the screen") << 0 << -20 << false;
        QTest::newRow("minimised position") << -32000 << -32000 << false;
        QTest::newRow("far right") << 1000000 << 0 << false;
        // INT32_MAX + 30 does not fit in 32 bits; a sum that wrapped could pass for a place on the
        // screen.
        QTest::newRow("extreme values") << INT32_MIN << INT32_MAX << false;
    }
    void savedPositionNeedsTheWholeTitleBarOnAScreen() {
        QFETCH(int, left);
        QFETCH(int, top);
        QTEST(SavedPositionUsable(left, top, 780, 30), "usable");
    }
};

// The position test needs a screen, so a GUI application object is created, which
// QTEST_GUILESS_MAIN would not do.
QTEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
