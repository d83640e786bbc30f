#pragma once
// A window that does not fit the screen: at a large scale factor on a small
// screen, 780 x 580 logical pixels (plus the window frame) can be more than
// the screen's available area. The window then shrinks its whole geometry,
// controls and font alike, by one factor instead of running off the screen.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace quillet {

// Below this the controls' texts would no longer be readable.
inline constexpr double kSmallestScale = 0.5;

// The factor (kSmallestScale ... 1) by which `client` plus `frame` fits
// into `available`; 1 when it fits as it is.
double FitScale(QSize client, QMargins frame, QSize available);

// `rect` scaled by `factor`, its edges rounded, so that neighbouring controls
// stay neighbours.
QRect ScaledRect(const QRect& rect, double factor);

}  // namespace quillet
