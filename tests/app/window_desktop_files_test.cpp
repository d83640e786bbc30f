// Files from the desktop: the program's arguments join the list after the
// restored entries, and a second start hands its files to the running window
// instead of opening another one.
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "window/settings_file.h"
#include "app/single_instance.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

const QString kProgram = QStringLiteral(QUILLET_BINARY_DIR "/src/app/quillet");

// The program's environment: private settings and runtime folders, the
// offscreen platform, and the start-up probe, which closes the window (and
// so saves the settings) as soon as it is shown.
QProcessEnvironment ProgramEnvironment(const PrivateEnvironment& env, const QString& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), env.Root() + "/config");
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QUILLET_STARTUP_PROBE"), QStringLiteral("1"));
    return environment;
}

// Runs the program to its end while this process keeps handling its events.
bool RunToEnd(QProcess& process) {
    if (!process.waitForStarted(kEventBoundMs)) return false;
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < kEventBoundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit;
}

// A socket file as an instance that crashed leaves it: bound, then closed
// without being removed, so connecting to it is refused.
void LeaveDeadSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), std::min<std::size_t>(native.size(), sizeof address.sun_path - 1));
    QVERIFY(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    ::close(fd);
}

}  // namespace

class WindowDesktopFilesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateEnvironment> env_;

    std::vector<std::unique_ptr<QTemporaryDir>> runtimeFolders_;

    // A private runtime folder of its own. A socket's path must fit the
    // system's short limit (108 bytes), so the folder is made in /tmp when
    // the temporary folder's own path is long.
    QString NewRuntimeFolder(const QString& name) {
        const QString base = QDir::tempPath().size() <= 48 ? QDir::tempPath() : QStringLiteral("/tmp");
        runtimeFolders_.push_back(std::make_unique<QTemporaryDir>(base + QStringLiteral("/qrt-") + name.left(8) +
                                                                  QStringLiteral("-XXXXXX")));
        const QString folder = runtimeFolders_.back()->path();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

private slots:
    void initTestCase() { env_ = std::make_unique<PrivateEnvironment>(); }

    // `quillet b.pdf /abs/A.jpg folder`: one batch in the arguments' order,
    // after the restored list; a relative name means the file in the current
    // folder.
    void argumentsJoinTheListAfterTheRestoredOnes() {
        const QString folder = env_->NewFolder(QStringLiteral("arguments"));
        const QStringList made = MakeFiles(folder, {QStringLiteral("restored.pdf"), QStringLiteral("b.pdf"),
                                                    QStringLiteral("A.jpg")});
        QDir(folder).mkdir(QStringLiteral("sub"));
        MakeFiles(folder + "/sub", {QStringLiteral("c.png"), QStringLiteral("skip.zip")});
        const QString ini = QString::fromStdU16String(SettingsFilePath());
        {
            SettingsSnapshot saved;
            saved.files = {made[0].toStdU16String()};
            SaveSettingsTo(ini.toStdU16String(), saved);
        }
        QProcess program;
        program.setProcessEnvironment(ProgramEnvironment(*env_, NewRuntimeFolder(QStringLiteral("run-args"))));
        program.setWorkingDirectory(folder);
        program.start(kProgram, {QStringLiteral("b.pdf"), made[2], QStringLiteral("sub"),
                                 QStringLiteral("missing.pdf")});
        QVERIFY(RunToEnd(program));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardError().contains("window shown"));
        QCOMPARE(LoadSettings().files, ToPaths({made[0], folder + "/b.pdf", made[2], folder + "/sub/c.png"}));
    }

    // The first window listens; a second start hands over its files, opens no
    // window of its own and ends; the first adds them and comes to the front.
    void secondStartHandsItsFilesToTheFirst() {
        const QString runtime = NewRuntimeFolder(QStringLiteral("run-second"));
        const QString folder = env_->NewFolder(QStringLiteral("second"));
        const QStringList made = MakeFiles(folder, {QStringLiteral("第二.pdf"), QStringLiteral("第一.jpg")});

        SingleInstance first(runtime);
        QCOMPARE(first.Claim({}), SingleInstance::Role::First);
        MainWindow window{AppSettings{}};
        first.SetHandler([&window](std::vector<std::u16string> files) {
            window.AddFilesFromDesktop(files);
            window.ComeToFront();
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kEventBoundMs));
        window.showMinimized();

        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment(*env_, runtime));
        second.setWorkingDirectory(folder);
        second.start(kProgram, {QStringLiteral("第二.pdf"), QStringLiteral("第一.jpg")});
        QVERIFY(RunToEnd(second));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!second.readAllStandardError().contains("window shown"));
        QCOMPARE(Rows(Control<QListWidget>(window, 1001)), QStringList({made[0], made[1]}));  // as handed over
        QCOMPARE(Status(window), QStringLiteral("已添加 2 个文件，列表共 2 个"));
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    // A sender of rubbish is cut off and the next start is still served; a
    // socket left behind by an instance that died is taken over.
    void rubbishAndLeftoversDoNotStopTheHandOver() {
        const QString runtime = NewRuntimeFolder(QStringLiteral("run-rubbish"));
        LeaveDeadSocket(runtime + "/quillet.socket");
        SingleInstance first(runtime);
        QCOMPARE(first.Claim({}), SingleInstance::Role::First);
        std::vector<std::vector<std::u16string>> received;
        first.SetHandler([&](std::vector<std::u16string> files) { received.push_back(std::move(files)); });

        QLocalSocket rubbish;
        rubbish.connectToServer(runtime + "/quillet.socket");
        QVERIFY(rubbish.waitForConnected(kEventBoundMs));
        rubbish.write("GET / HTTP/1.0\r\n\r\n");
        rubbish.flush();
        QTRY_COMPARE(rubbish.state(), QLocalSocket::UnconnectedState);

        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment(*env_, runtime));
        second.start(kProgram, {QStringLiteral("/no/such/file.pdf")});
        QVERIFY(RunToEnd(second));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(received.size(), std::size_t(1));
        QCOMPARE(received[0], std::vector<std::u16string>{u"/no/such/file.pdf"});
        QVERIFY(rubbish.readAll().isEmpty());

        SingleInstance none{QString()};
        QCOMPARE(none.Claim({}), SingleInstance::Role::Alone);
    }
};

QTEST_MAIN(WindowDesktopFilesTest)
#include "window_desktop_files_test.moc"
