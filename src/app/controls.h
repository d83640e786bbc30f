#pragma once
// The controls of the main window as Qt widgets, made from the control
// table.
#include <array>
#include <string_view>

#include "window/control_table.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quillet {

class FileListBox;


// The created controls. The object name of each is "control" + its number.
struct Controls {
    std::array<QWidget*, kControls.size()> all{};  // in creation order
    FileListBox* list = nullptr;
    QCheckBox* mergeCheck = nullptr;
    QLineEdit* mergeName = nullptr;
    QPushButton* convertButton = nullptr;
    QCheckBox* alwaysOnTopCheck = nullptr;
    QLabel* status = nullptr;
    QComboBox* paperCombo = nullptr;
    QComboBox* outputPlaceCombo = nullptr;
    QCheckBox* oddStartCheck = nullptr;
    QWidget* Widget(ControlId id) const;
    QPushButton* Button(ControlId id) const;
};

// Creates the controls of kControls as children of `window`, in order, with
// their tooltips and the accessible names of the list, the edit and the two
// drop-down lists.
Controls CreateControls(QWidget* window);

}  // namespace quillet
