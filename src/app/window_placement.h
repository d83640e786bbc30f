#pragma once
// Whether a saved window position may be used again: only when the whole
// title bar of the window there lies on one screen present now (in the
// coordinates Qt gives at the present scale factor). A position on a screen
// since removed, half off the desktop, or absurd gives the default placement.
#include <QSize>

namespace quillet {

// `left`, `top`: the saved top left corner of the frame; `width`: the frame's
// width; `titleHeight`: the title bar's height.
bool SavedPositionUsable(int left, int top, int width, int titleHeight);

}  // namespace quillet
