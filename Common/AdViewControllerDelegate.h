#pragma once

#include "platform/Geometry.h"

// A screen that shows a banner host: told the size of each new banner, so that it can size and
// place the host.
class AdViewControllerDelegate {
public:
    virtual ~AdViewControllerDelegate() = default;
    virtual void adViewControllerDidReceiveAd(platform::Size size) = 0;
};
