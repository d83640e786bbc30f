#pragma once
// Helpers for the window's tests: a private settings and temporary folder,
// small input files, drag events, and a watcher that answers modal dialogs
// the way a user would.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"

// QTRY_COMPARE and QTRY_VERIFY wait for a condition; their own default bound
// (five seconds) is too short for a busy machine.
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, quillet::test::kEventBoundMs)
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, quillet::test::kEventBoundMs)

namespace quillet::test {

// The bound on every wait of the window tests. Each waits for an event (a
// window shown, a job's end, a file); the bound only turns a lost event into
// a failure, so it is generous enough for a busy machine.
inline constexpr int kEventBoundMs = 120000;


// Points XDG_CONFIG_HOME and TMPDIR at folders of a fresh temporary folder,
// so the tests never touch the user's settings or temporary files.
class PrivateEnvironment {
public:
    PrivateEnvironment() {
        QDir root(dir_.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("tmp"));
        root.mkpath(QStringLiteral("files"));
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        qputenv("TMPDIR", root.filePath(QStringLiteral("tmp")).toUtf8());
    }
    QString Root() const { return dir_.path(); }
    // A fresh, empty folder for one test's input files.
    QString NewFolder(const QString& name) const {
        const QString path = dir_.path() + QStringLiteral("/files/") + name;
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }

private:
    QTemporaryDir dir_;
};

inline void WriteFile(const QString& path, const QByteArray& bytes = QByteArray("x")) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// Creates the named files in `folder` and returns their paths, in order.
inline QStringList MakeFiles(const QString& folder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        WriteFile(folder + u'/' + name);
        paths << folder + u'/' + name;
    }
    return paths;
}

// A one-page PDF of its own, with a correct cross-reference table.
inline QByteArray MinimalPdf() {
    QByteArray out = "%PDF-1.4\n";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << >> >>",
        "<< /Length 18 >>\nstream\n0 0 m 100 100 l S\nendstream",
    };
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

inline std::vector<std::u16string> ToPaths(const QStringList& list) {
    std::vector<std::u16string> paths;
    for (const QString& item : list) paths.push_back(item.toStdU16String());
    return paths;
}

inline QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

template <class T = QWidget>
T* Control(const MainWindow& window, int id) {
    return window.findChild<T*>(QStringLiteral("control%1").arg(id));
}

inline QString Status(const MainWindow& window) { return Control<QLabel>(window, 1014)->text(); }

inline void Click(const MainWindow& window, int id) {
    QTest::mouseClick(Control<QPushButton>(window, id), Qt::LeftButton);
}

// Ctrl+click on each row, as a user builds a multiple selection.
inline void SelectRows(QListWidget* list, const QList<int>& rows) {
    list->clearSelection();
    for (int row : rows) {
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }
}

inline QList<int> SelectedRows(const QListWidget* list) {
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) rows << i;
    }
    return rows;
}

inline AppSettings WithFiles(const QStringList& paths, bool merge = false) {
    AppSettings settings;
    settings.files = ToPaths(paths);
    settings.options.merge = merge;
    return settings;
}

// A window on screen and active, so that its shortcuts work.
inline std::unique_ptr<MainWindow> ShownWindow(const AppSettings& settings) {
    auto window = std::make_unique<MainWindow>(settings);
    window->show();
    if (QTest::qWaitForWindowExposed(window.get())) QApplication::setActiveWindow(window.get());
    return window;
}

inline std::unique_ptr<QMimeData> FileDrag(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Sends a whole drag (enter, move, then drop or leave) to `widget` at its
// centre. Returns whether the enter was accepted.
struct DragResult {
    bool enterAccepted = false;
    bool dropAccepted = false;
};

inline DragResult SendEnterAndMove(QWidget* widget, const QMimeData* data) {
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    return {enter.isAccepted() && move.isAccepted(), false};
}

inline DragResult SendDrop(QWidget* widget, const QMimeData* data) {
    DragResult result = SendEnterAndMove(widget, data);
    QDropEvent drop(QPointF(widget->rect().center()), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    result.dropAccepted = drop.isAccepted();
    return result;
}

inline void SendLeave(QWidget* widget) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(widget, &leave);
}

// Records what would have been handed to the desktop's default application.
class FakeOpener : public QObject {
    Q_OBJECT

public:
    FakeOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~FakeOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;  // the buttons' texts, in the box's order
};

// Answers every modal dialog once, as soon as its own event loop runs:
// message boxes are recorded and answered with the next button text of
// `answers` when they have such a button, else with OK (or the box's escape
// button); a file dialog is handed to `onFileDialog` (which fills it in and
// accepts it, see ChooseInFileDialog) or rejected. With `hold` set, a message
// box is recorded and left open until Release(), so a test can let
// something happen behind it.
class ModalWatcher : public QObject {
public:
    ModalWatcher() { qApp->installEventFilter(this); }
    ~ModalWatcher() override { qApp->removeEventFilter(this); }
    std::function<void(QFileDialog*)> onFileDialog;
    QStringList answers;
    // Called with each message box as it is recorded, before it is answered.
    std::function<void(QMessageBox*)> onMessageBox;
    bool hold = false;
    const std::vector<SeenBox>& Seen() const { return seen_; }
    bool SawText(const QString& text) const {
        for (const SeenBox& box : seen_) {
            if (box.text == text) return true;
        }
        return false;
    }
    // Answers the held box (if any) from the event loop and stops holding.
    void Release() {
        hold = false;
        QMetaObject::invokeMethod(
            this, [this] { if (held_) AnswerBox(held_); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(object);
            if (dialog && dialog->isWindow() && dialog->isModal()) {
                // Queued: the dialog's exec() enters its loop right after it
                // is shown, and the answer must come from inside that loop.
                QPointer<QDialog> shown(dialog);
                QMetaObject::invokeMethod(
                    this, [this, shown] { if (shown && shown->isVisible()) Answer(shown); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void Answer(QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            QStringList buttons;
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            seen_.push_back({box->windowTitle(), box->text(), box->icon(), buttons});
            if (onMessageBox) onMessageBox(box);
            if (hold) {
                held_ = box;
                return;
            }
            AnswerBox(box);
        } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            if (onFileDialog) {
                onFileDialog(files);
            } else {
                files->reject();
            }
        }
    }
    void AnswerBox(QMessageBox* box) {
        held_ = nullptr;
        QStringList buttons;
        for (QAbstractButton* button : box->buttons()) buttons << button->text();
        QAbstractButton* answer = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->escapeButton();
        if (!answers.isEmpty() && buttons.contains(answers.front())) {
            answer = box->buttons()[buttons.indexOf(answers.takeFirst())];
        }
        if (answer) answer->click();
    }

    std::vector<SeenBox> seen_;
    QPointer<QMessageBox> held_;
};

// Fills a file dialog in as a user would type it and accepts it: `folder`
// becomes its directory and `names` (file names in it, none for a folder
// dialog) go into its file-name field. Nothing here waits for the dialog's
// directory listing, which loads in the background: the typed names are what
// the dialog returns.
inline void ChooseInFileDialog(QFileDialog* dialog, const QString& folder, const QStringList& names = {}) {
    dialog->setDirectory(folder);
    QStringList quoted;
    for (const QString& name : names) quoted << u'"' + name + u'"';
    const QString typed = names.size() == 1 ? names[0] : quoted.join(u' ');
    // selectFile() leaves the field alone while it has the keyboard focus,
    // which depends on when the dialog was activated; the field itself takes
    // the text whatever the focus.
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        field->setText(typed);
    } else {
        dialog->selectFile(typed);
    }
    QMetaObject::invokeMethod(dialog, "accept");  // a protected slot: the 打开 button's
}

}  // namespace quillet::test
