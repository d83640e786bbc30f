/*
 * Builds the window's widgets from kControls in one pass and then picks out the ones that other
 * code uses by name. The position in Controls::all is the position in the table, and Widget
 * depends on that to find a control by its number. Tooltips live in a table of their own, keyed by
 * id, so the order of that table does not matter.
 */
#include "app/controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/file_list_box.h"

namespace quillet {
namespace {

QString Q(std::u16string_view text) {
    // The length is passed because a view need not end in a null character.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

struct ToolTip {
    ControlId id;
    std::u16string_view text;
};

constexpr ToolTip kToolTips[] = {
    {kAddFilesButton, u"选择要转换的文件，加入列表（Ctrl+O）"},
    {kAddFolderButton, u"把一个文件夹中可转换的文件加入列表（Ctrl+Shift+O）"},
    {kRemoveButton, u"从列表中移除选中的文件（Delete）"},
    {kClearButton, u"移除列表中的全部文件"},
    {kUpButton, u"把选中的文件上移一位（Alt+↑）"},
    {kDownButton, u"把选中的文件下移一位（Alt+↓）"},
    {kTopButton, u"把选中的文件移到列表最前"},
    {kBottomButton, u"把选中的文件移到列表最后"},
    {kListBox, u"按此顺序转换（合并时也是页面顺序）；拖动可调整顺序，双击打开文件，右键有更多操作"},
    {kMergeCheck, u"把全部结果按列表顺序合并为一个 PDF，每个文件一个书签"},
    {kMergeNameEdit, u"合并结果保存为“名称_合并.pdf”，放在第一个文件所在的文件夹"},
    {kConvertButton, u"把列表中的文件全部转换为 PDF（Ctrl+Enter）"},
    {kAlwaysOnTopCheck, u"让窗口始终显示在其他窗口之上"},
};

FileListBox* MakeList(QWidget* window) {
    auto* list = new FileListBox(window);
    // Ctrl and Shift select several rows, which the buttons then remove or move together.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The row order is the conversion order, so the widget must not sort it.
    list->setSortingEnabled(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long paths are reached by scrolling sideways instead of being shortened with dots.
    list->setTextElideMode(Qt::ElideNone);
    // Qt then measures one row and uses its size for the rest, so the rows must share one size
    // hint.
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
        // In a dialog, Qt lets an auto-default button react to Enter; with both flags off, Enter
        // in the name field presses nothing.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case ControlKind::ListBox: return MakeList(window);
    case ControlKind::CheckBox: return new QCheckBox(text, window);
    case ControlKind::Label: return MakeLabel(window, text);
    case ControlKind::Edit: return new QLineEdit(text, window);
    }
    // CreateControls uses the result unchecked, so a new ControlKind needs a case above.
    return nullptr;
}

}  // namespace

// An id without a row gives an empty text, for which Qt shows no tooltip.
std::u16string_view ControlToolTip(ControlId id) {
    for (const ToolTip& tip : kToolTips) {
        if (tip.id == id) return tip.text;
    }
    return {};
}

QWidget* Controls::Widget(ControlId id) const {
    // During creation the later slots are still null, so a lookup is of use only once the control
    // has been made.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].id == id) return all[i];
    }
    return nullptr;
}

QPushButton* Controls::Button(ControlId id) const { return qobject_cast<QPushButton*>(Widget(id)); }

Controls CreateControls(QWidget* window) {
    Controls controls;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlEntry& entry = kControls[i];
        QWidget* control = MakeControl(window, entry);
        // The convert button, for example, becomes "control1013".
        control->setObjectName(QStringLiteral("control%1").arg(static_cast<int>(entry.id)));
        control->setGeometry(entry.x, entry.y, entry.width, entry.height);
        control->setToolTip(Q(ControlToolTip(entry.id)));
        controls.all[i] = control;
    }
    // FileListBox has no Q_OBJECT macro, which qobject_cast requires; the Qt classes below have
    // it.
    controls.list = dynamic_cast<FileListBox*>(controls.Widget(kListBox));
    controls.mergeCheck = qobject_cast<QCheckBox*>(controls.Widget(kMergeCheck));
    controls.mergeName = qobject_cast<QLineEdit*>(controls.Widget(kMergeNameEdit));
    controls.convertButton = controls.Button(kConvertButton);
    controls.alwaysOnTopCheck = qobject_cast<QCheckBox*>(controls.Widget(kAlwaysOnTopCheck));
    controls.status = qobject_cast<QLabel*>(controls.Widget(kStatusLine));
    controls.list->setAccessibleName(QStringLiteral("文件列表"));
    controls.mergeName->setAccessibleName(QStringLiteral("合并文件名"));
    return controls;
}

}  // namespace quillet
