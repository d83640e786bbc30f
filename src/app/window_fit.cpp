#include "app/window_fit.h"

#include <algorithm>
#include <cmath>

namespace quillet {

double FitScale(QSize client, QMargins frame, QSize available) {
    const double width = client.width() + frame.left() + frame.right();
    const double height = client.height() + frame.top() + frame.bottom();
    if (width <= 0 || height <= 0 || available.isEmpty()) return 1.0;
    // The frame keeps its size; only the client area shrinks.
    const double byWidth = (available.width() - frame.left() - frame.right()) / double(client.width());
    const double byHeight = (available.height() - frame.top() - frame.bottom()) / double(client.height());
    return std::clamp(std::min({1.0, byWidth, byHeight}), kSmallestScale, 1.0);
}

QRect ScaledRect(const QRect& rect, double factor) {
    const int left = int(std::lround(rect.left() * factor));
    const int top = int(std::lround(rect.top() * factor));
    const int right = int(std::lround((rect.left() + rect.width()) * factor));
    const int bottom = int(std::lround((rect.top() + rect.height()) * factor));
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace quillet
