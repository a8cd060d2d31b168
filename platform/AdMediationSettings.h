#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

// One banner of our own: an image of the main bundle shown at `size` points, with an optional
// link that a tap opens.
struct HouseBanner {
    QString image;
    Size size;
    QUrl link;
};

// The ad-mediation configuration document:
//   {"adsOff": false, "developerFill": false, "refreshInterval": 30,
//    "banners": [{"image": "HouseBanner_Tip1-320x50.png", "width": 320, "height": 50,
//                 "link": "https://example.org/"}]}
// Every member is optional; members we do not know are ignored.
struct AdMediationSettings {
    static constexpr double defaultRefreshInterval = 30.0;
    static constexpr double shortestRefreshInterval = 1.0;

    bool adsOff = false;
    bool developerFill = false;
    double refreshInterval = defaultRefreshInterval;  // seconds between banners
    std::vector<HouseBanner> banners;
};

// Reads the document strictly; nothing when it is not JSON or not of the shape above. A refresh
// interval shorter than a second is taken as a second.
std::optional<AdMediationSettings> parseAdMediationSettings(std::string_view utf8Text);

}  // namespace platform
