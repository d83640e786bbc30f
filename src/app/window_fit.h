#pragma once
// A window that does not fit the screen: at a large scale factor on a small
// screen, 780 x 580 logical pixels (plus the window frame) can be more than
// the screen's available area. The window then shrinks its whole geometry,
// controls and font alike, by one factor instead of running off the screen.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace quillet {

struct Controls;

// Below this the controls' texts would no longer be readable.
inline constexpr double kSmallestScale = 0.5;

// The factor (kSmallestScale ... 1) by which `client` plus `frame` fits
// into `available`; 1 when it fits as it is.
double FitScale(QSize client, QMargins frame, QSize available);

// `rect` scaled by `factor`, its edges rounded, so that neighbouring controls
// stay neighbours.
QRect ScaledRect(const QRect& rect, double factor);

// Gives the main window and its controls the table's geometry scaled by
// `factor`, and the application's font scaled alike.
void ApplyWindowScale(QWidget* window, const Controls& controls, double factor);

// Where a window whose frame is `outer` goes so that it lies inside
// `available` (as far as it can: its top left corner stays visible).
QPoint KeptInside(const QRect& outer, const QRect& available);

}  // namespace quillet
