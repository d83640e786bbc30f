/*
 * Each key is tied to a QShortcut that clicks a button, so the button's own handler and enabled
 * state decide what happens. Bind makes the shortcut and InstallShortcuts supplies the keys.
 * Ctrl+Enter first asks whether a job runs, and Esc calls the cancel callback without a button.
 */
#include "app/shortcuts.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "app/controls.h"
#include "app/file_list_box.h"

namespace quillet {
namespace {

void Bind(QWidget* scope, Qt::ShortcutContext context, const QKeySequence& keys, std::function<void()> run) {
    // The scope widget owns the shortcut and is also the connection's context, so both end with
    // it.
    auto* shortcut = new QShortcut(keys, scope);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, scope, std::move(run));
}

}  // namespace

void InstallShortcuts(QWidget* window, const Controls& controls, std::function<bool()> busy,
                      std::function<void()> cancel) {
    auto press = [&controls](ControlId id) {
        // The button is looked up now and its pointer copied, so the returned action keeps no
        // reference to the controls.
        return [button = controls.Button(id)] {
            if (button) button->click();  // does nothing while it is disabled
        };
    };
    Bind(window, Qt::WindowShortcut, QKeySequence(Qt::CTRL | Qt::Key_O), press(kAddFilesButton));
    Bind(window, Qt::WindowShortcut, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), press(kAddFolderButton));
    Bind(window, Qt::WindowShortcut, QKeySequence(Qt::ALT | Qt::Key_Up), press(kUpButton));
    Bind(window, Qt::WindowShortcut, QKeySequence(Qt::ALT | Qt::Key_Down), press(kDownButton));
    Bind(controls.list, Qt::WidgetWithChildrenShortcut, QKeySequence(Qt::Key_Delete), press(kRemoveButton));

    auto convert = press(kConvertButton);
    // busy is asked at each key press, not at installation.
    auto start = [convert, busy] {
        if (!busy()) convert();
    };
    // Qt::Key_Return is the main key and Qt::Key_Enter the keypad's, hence two bindings.
    Bind(window, Qt::WindowShortcut, QKeySequence(Qt::CTRL | Qt::Key_Return), start);
    Bind(window, Qt::WindowShortcut, QKeySequence(Qt::CTRL | Qt::Key_Enter), start);
    Bind(window, Qt::WindowShortcut, QKeySequence(Qt::Key_Escape), std::move(cancel));
}

}  // namespace quillet
