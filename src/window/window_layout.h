#pragma once
// Where the controls go in a client area of any size from 780 x 612 up: the
// control table's places at 780 x 612; in a larger window the list takes the
// extra width and height, the rows below it move down with the bottom edge,
// and the status and hint lines take the extra width. Both windows place
// their controls with this.
#include "window/control_table.h"

namespace quillet {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// `entry`'s place in a client area of `width` x `height` (smaller sizes are
// taken as the table's 780 x 612).
Rect ControlPlace(const ControlEntry& entry, int width, int height);

// The progress bar of a running job: at the right end of the status line,
// which gives it that room (StatusPlaceWhileRunning).
Rect ProgressBarPlace(int width, int height);
Rect StatusPlaceWhileRunning(int width, int height);

}  // namespace quillet
