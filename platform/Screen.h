#pragma once

#include "platform/Geometry.h"

namespace platform {

// The device's screen in points: 320 x 480 for phones, 768 x 1024 for tablets.
class Screen {
public:
    static Screen* mainScreen();  // null before the device is configured with a screen
    Rect bounds() const { return bounds_; }

    static void setMainScreenBounds(const Rect& bounds);
    static void clearMainScreen();

private:
    explicit Screen(const Rect& bounds) : bounds_(bounds) {}
    Rect bounds_;
};

}  // namespace platform
