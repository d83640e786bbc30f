#pragma once
// Whether a saved window position may be used again: only when the window's
// rectangle there would overlap a screen that is present now. A position on a
// screen since removed, or an absurd one, gives the default placement.
#include <QSize>

namespace quillet {

bool SavedPositionUsable(int left, int top, QSize size);

}  // namespace quillet
