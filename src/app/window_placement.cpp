#include "app/window_placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <cstdlib>

namespace quillet {

bool SavedPositionUsable(int left, int top, int width, int titleHeight) {
    // Far beyond any desktop; also keeps the rectangle's arithmetic in range.
    constexpr int kLimit = 1 << 24;
    if (std::abs(static_cast<long long>(left)) > kLimit || std::abs(static_cast<long long>(top)) > kLimit) return false;
    const QRect titleBar(left, top, width, titleHeight);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(titleBar)) return true;
    }
    return false;
}

}  // namespace quillet
