/*
 * Fits the fixed control table to the real client area. The growth beyond the table's size is
 * added to a control's size or position, chosen by its id and its row in the table. The progress
 * bar and the shortened status line both start from the stretched status line, so they stay side
 * by side.
 */
#include "window/window_layout.h"

#include <algorithm>

namespace quillet {
namespace {

// The list's bottom edge in the table: everything below it stays attached
// to the window's bottom.
constexpr int kListBottom = 450;
constexpr int kBarWidth = 160;
constexpr int kBarHeight = 14;
constexpr int kBarGap = 8;

const ControlEntry& EntryOf(ControlId id) {
    for (const ControlEntry& entry : kControls)
        if (entry.id == id) return entry;
    // Reached only for an id with no entry; front() needs a table that is not empty.
    return kControls.front();
}

}  // namespace

Rect ControlPlace(const ControlEntry& entry, int width, int height) {
    // An 880 wide area gives 100; a narrower one than the table's gives 0, so nothing shrinks.
    const int dx = std::max(0, width - kClientWidth);
    const int dy = std::max(0, height - kClientHeight);
    Rect place{entry.x, entry.y, entry.width, entry.height};
    if (entry.id == kListBox) {
        place.width += dx;
        place.height += dy;
    } else if (entry.y >= kListBottom) {
        place.y += dy;
        if (entry.id == kStatusLine || entry.id == kHintLine) place.width += dx;
    }
    return place;
}

Rect ProgressBarPlace(int width, int height) {
    const Rect status = ControlPlace(EntryOf(kStatusLine), width, height);
    return {status.x + status.width - kBarWidth, status.y + (status.height - kBarHeight) / 2, kBarWidth, kBarHeight};
}

Rect StatusPlaceWhileRunning(int width, int height) {
    Rect status = ControlPlace(EntryOf(kStatusLine), width, height);
    status.width -= kBarWidth + kBarGap;
    return status;
}

}  // namespace quillet
