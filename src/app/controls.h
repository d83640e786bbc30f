#pragma once
// The sixteen controls of the main window as Qt widgets, made from the
// control table.
#include <array>
#include <string_view>

#include "window/control_table.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quillet {

class FileListBox;

// The tooltip of a control, empty for the two text lines and the label. The
// convert button has a second one while a job runs.
std::u16string_view ControlToolTip(ControlId id);
inline constexpr std::u16string_view kCancelToolTip = u"停止正在进行的转换（Esc）";

// The created controls. The object name of each is "control" + its number.
struct Controls {
    std::array<QWidget*, 16> all{};  // in creation order
    FileListBox* list = nullptr;
    QCheckBox* mergeCheck = nullptr;
    QLineEdit* mergeName = nullptr;
    QPushButton* convertButton = nullptr;
    QCheckBox* alwaysOnTopCheck = nullptr;
    QLabel* status = nullptr;
    QWidget* Widget(ControlId id) const;
    QPushButton* Button(ControlId id) const;
};

// Creates the controls of kControls as children of `window`, in order, with
// their tooltips and the accessible names of the list and the edit.
Controls CreateControls(QWidget* window);

}  // namespace quillet
