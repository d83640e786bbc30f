#pragma once
// The two add dialogs: files (several at once, with the open-file filters)
// and a folder; and the choice of an output folder.
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quillet {

// The chosen files; empty when the dialog was cancelled.
std::vector<std::u16string> AskForFiles(QWidget* owner);
// The chosen folder; none when the dialog was cancelled.
std::optional<std::u16string> AskForFolder(QWidget* owner);
// The output folder, the dialog opened at `start`; none when cancelled.
std::optional<std::u16string> AskForOutputFolder(QWidget* owner, const std::u16string& start);

// The filters of the open-file dialog, in order, the first one active.
QStringList OpenFileFilters();

}  // namespace quillet
