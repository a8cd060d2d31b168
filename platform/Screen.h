#pragma once

#include "platform/Geometry.h"

namespace platform {

// The device's screen in points: 320 x 480 for phones, 768 x 1024 for tablets.
class Screen {
public:
    static Screen* mainScreen();  // null before the device is configured with a screen
    Rect bounds() const { return bounds_; }
    // Pixels per point on the display: the desktop's own density times the window's scale.
    qreal scale() const;
    void setWindowScale(qreal scale) { windowScale_ = scale; }

    static void setMainScreenBounds(const Rect& bounds);
    static void clearMainScreen();

private:
    explicit Screen(const Rect& bounds) : bounds_(bounds) {}
    Rect bounds_;
    qreal windowScale_ = 1.0;
};

}  // namespace platform
