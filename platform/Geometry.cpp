/*
 * Converts between float rectangles in points and Qt's integer ones.
 */
#include "platform/Geometry.h"

#include <cmath>

namespace platform {

QRect Rect::toDrawnRect() const {
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::lround(y));
    // With x 0.4 and width 10.3, left is 0 and right is 11: 11 wide, though 10.3 alone rounds to
    // 10.
    const int right = static_cast<int>(std::lround(x + width));
    const int bottom = static_cast<int>(std::lround(y + height));
    return {left, top, right - left, bottom - top};
}

Rect Rect::fromQRect(const QRect& r) {
    return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
            static_cast<float>(r.height())};
}

}  // namespace platform
