#pragma once
// The font of every control: "Microsoft YaHei UI" at 15 pixels, else
// "微软雅黑", else an installed CJK font, else the default font.
#include <QFont>
#include <QStringList>

namespace quillet {

// The preferred families, best first.
QStringList UiFontCandidates();

// The UI font built from the first candidate that is installed; the
// application's default font when none is.
QFont MakeUiFont();

}  // namespace quillet
