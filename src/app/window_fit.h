#pragma once
// The window's geometry. It opens with the control table's client area
// (780 x 612) and can be enlarged or maximised: the controls are placed by
// the window controller's layout (window/window_layout.h) for the size it has. At a large scale
// factor on a small screen even 780 x 612 logical pixels (plus the frame)
// can be more than the screen's available area; the window then shrinks its
// whole geometry, controls and font alike, by one factor instead of running
// off the screen.
#include <QMargins>
#include <QRect>
#include <QSize>

class QProgressBar;
class QWidget;

namespace quillet {

struct Controls;
struct Rect;

// Below this the controls' texts would no longer be readable. It lets the
// window fit a 400 x 300 logical screen (800 x 600 at 200 %).
inline constexpr double kSmallestScale = 0.45;

// The factor (kSmallestScale ... 1) by which `client` plus `frame` fits
// into `available`; 1 when it fits as it is.
double FitScale(QSize client, QMargins frame, QSize available);

// `rect` scaled by `factor`, its edges rounded, so that neighbouring controls
// stay neighbours.
QRect ScaledRect(const QRect& rect, double factor);
QRect ScaledRect(const Rect& rect, double factor);

// The smallest client size at `factor`: the table's client size scaled.
QSize SmallestClientSize(double factor);

// Gives the application's font scaled by `factor` to the window.
void ApplyScaledFont(QWidget* window, double factor);

// Places the controls (and the progress bar, which takes the right end of
// the status line while `running`) for the window's present size, all scaled
// by `factor`.
void LayOutControls(const QWidget* window, const Controls& controls, QProgressBar* bar, double factor, bool running);

// Where a window whose frame is `outer` goes so that it lies inside
// `available` (as far as it can: its top left corner stays visible).
QPoint KeptInside(const QRect& outer, const QRect& available);

}  // namespace quillet
