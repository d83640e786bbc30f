#include "app/window_fit.h"

#include <QApplication>
#include <QFont>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "app/controls.h"
#include "window/window_layout.h"

namespace quillet {

double FitScale(QSize client, QMargins frame, QSize available) {
    const double width = client.width() + frame.left() + frame.right();
    const double height = client.height() + frame.top() + frame.bottom();
    if (width <= 0 || height <= 0 || available.isEmpty()) return 1.0;
    // The frame keeps its size; only the client area shrinks.
    const double byWidth = (available.width() - frame.left() - frame.right()) / double(client.width());
    // With 30 pixels of frame height, 465 available and a client height of 580, this gives 435 /
    // 580 = 0.75.
    const double byHeight = (available.height() - frame.top() - frame.bottom()) / double(client.height());
    return std::clamp(std::min({1.0, byWidth, byHeight}), kSmallestScale, 1.0);
}

QRect ScaledRect(const QRect& rect, double factor) {
    const int left = int(std::lround(rect.left() * factor));
    const int top = int(std::lround(rect.top() * factor));
    // Rounds the edge, not the width: at factor 0.5 a control ending at 35 and one starting there
    // both get 18.
    const int right = int(std::lround((rect.left() + rect.width()) * factor));
    const int bottom = int(std::lround((rect.top() + rect.height()) * factor));
    return QRect(left, top, right - left, bottom - top);
}

QRect ScaledRect(const Rect& rect, double factor) {
    return ScaledRect(QRect(rect.x, rect.y, rect.width, rect.height), factor);
}

QSize SmallestClientSize(double factor) { return ScaledRect(QRect(0, 0, kClientWidth, kClientHeight), factor).size(); }

void ApplyScaledFont(QWidget* window, double factor) {
    QFont font = QApplication::font();
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(8, int(std::lround(font.pixelSize() * factor))));
    } else {
        font.setPointSizeF(std::max(6.0, font.pointSizeF() * factor));
    }
    window->setFont(font);
}

void LayOutControls(const QWidget* window, const Controls& controls, QProgressBar* bar, double factor, bool running) {
    // The layout works in the table's pixels: the window's size unscaled
    // (rounded down, so that the smallest window is the table's own size).
    const int width = int(window->width() / factor + 1e-6);
    const int height = int(window->height() / factor + 1e-6);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        Rect place = ControlPlace(kControls[i], width, height);
        if (running && kControls[i].id == kStatusLine) place = StatusPlaceWhileRunning(width, height);
        controls.all[i]->setGeometry(ScaledRect(place, factor));
    }
    if (bar) bar->setGeometry(ScaledRect(ProgressBarPlace(width, height), factor));
}

QPoint KeptInside(const QRect& outer, const QRect& available) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; an oversized window lands at the left edge.
    const int x = std::clamp(outer.left(), available.left(),
                             std::max(available.left(), available.right() + 1 - outer.width()));
    const int y = std::clamp(outer.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height()));
    return QPoint(x, y);
}

}  // namespace quillet
