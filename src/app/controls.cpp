/*
 * Turns the rows of kControls into Qt widgets and hands them back in a Controls struct.
 * CreateControls walks the table once, builds each widget by its kind and stores it under the
 * table's own index. Widget depends on that shared index to find a control by id, and the named
 * pointers are filled through it afterwards. The widgets are children of the window, which deletes
 * them, so Controls holds plain pointers.
 */
#include "app/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/file_list_box.h"

namespace quillet {
namespace {

QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

FileListBox* MakeList(QWidget* window) {
    auto* list = new FileListBox(window);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The rows mirror the file list by position, so a sorted view would make row numbers point at
    // other entries.
    list->setSortingEnabled(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long paths are reached by scrolling sideways instead of being shortened with dots.
    list->setTextElideMode(Qt::ElideNone);
    // Qt may then measure one row for all, which holds because SetRows gives every row the same
    // size hint.
    list->setUniformItemSizes(true);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Qt::white);
    list->setPalette(palette);
    return list;
}

QLabel* MakeLabel(QWidget* window, const QString& text) {
    auto* label = new QLabel(text, window);
    // Paths and progress texts are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QWidget* MakeControl(QWidget* window, const ControlEntry& entry) {
    const QString text = Q(entry.text);
    switch (entry.kind) {
    case ControlKind::Button: {
        auto* button = new QPushButton(text, window);
        // Inside a dialog, Qt would otherwise let Enter press a push button that merely has the
        // focus or comes next.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case ControlKind::ListBox: return MakeList(window);
    case ControlKind::CheckBox: return new QCheckBox(text, window);
    case ControlKind::Label: return MakeLabel(window, text);
    case ControlKind::Edit: return new QLineEdit(text, window);
    // The combo box starts empty and the entry's text is not used.
    case ControlKind::ComboBox: return new QComboBox(window);
    }
    // Reached only by a value outside the cases above. CreateControls uses the result without a
    // test, so a new ControlKind needs its own case here.
    return nullptr;
}

}  // namespace

// Null for an id that is not in the table, or before CreateControls has filled the array.
QWidget* Controls::Widget(ControlId id) const {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].id == id) return all[i];
    }
    return nullptr;
}

// Null as well when the control exists but is not a push button, so callers can test one result
// for both cases.
QPushButton* Controls::Button(ControlId id) const { return qobject_cast<QPushButton*>(Widget(id)); }

Controls CreateControls(QWidget* window) {
    Controls controls;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlEntry& entry = kControls[i];
        QWidget* control = MakeControl(window, entry);
        control->setObjectName(QStringLiteral("control%1").arg(static_cast<int>(entry.id)));
        control->setGeometry(entry.x, entry.y, entry.width, entry.height);
        control->setToolTip(Q(ToolTipOf(entry.id)));
        controls.all[i] = control;
    }
    // FileListBox declares no Q_OBJECT, which qobject_cast requires, so this one cast uses C++
    // type information.
    controls.list = dynamic_cast<FileListBox*>(controls.Widget(kListBox));
    controls.mergeCheck = qobject_cast<QCheckBox*>(controls.Widget(kMergeCheck));
    controls.mergeName = qobject_cast<QLineEdit*>(controls.Widget(kMergeNameEdit));
    controls.convertButton = controls.Button(kConvertButton);
    controls.alwaysOnTopCheck = qobject_cast<QCheckBox*>(controls.Widget(kAlwaysOnTopCheck));
    controls.status = qobject_cast<QLabel*>(controls.Widget(kStatusLine));
    controls.paperCombo = qobject_cast<QComboBox*>(controls.Widget(kPaperCombo));
    controls.outputPlaceCombo = qobject_cast<QComboBox*>(controls.Widget(kOutputPlaceCombo));
    controls.oddStartCheck = qobject_cast<QCheckBox*>(controls.Widget(kOddStartCheck));
    // These four show no caption of their own that a screen reader could announce. The table must
    // contain them with the matching kinds, since the pointers are used untested.
    controls.list->setAccessibleName(QStringLiteral("文件列表"));
    controls.mergeName->setAccessibleName(QStringLiteral("合并文件名"));
    controls.paperCombo->setAccessibleName(QStringLiteral("纸张大小"));
    controls.outputPlaceCombo->setAccessibleName(QStringLiteral("输出位置"));
    return controls;
}

}  // namespace quillet
