#pragma once
// The window's keyboard commands. Each one presses a button of the window, so
// that a key does exactly what the click does, and nothing while the button
// is disabled:
//   Ctrl+O        添加文件          Ctrl+Shift+O  添加文件夹
//   Delete        移除选中 (while the list has the focus, so that the edit
//                 keeps its own Delete)
//   Alt+Up        上移              Alt+Down      下移
//   Ctrl+Enter    the convert button while no job runs
//   Esc           cancels a running job (`cancel`)
#include <functional>

class QWidget;

namespace quillet {

struct Controls;

void InstallShortcuts(QWidget* window, const Controls& controls, std::function<bool()> busy,
                      std::function<void()> cancel);

}  // namespace quillet
