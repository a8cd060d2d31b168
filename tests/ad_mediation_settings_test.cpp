/*
 * Checks parseAdMediationSettings on literal JSON: what it fills in for members left out, what it
 * reads, and which texts it refuses as a whole. Each test parses its own text and shares no state,
 * and a refusal shows as a result that tests false.
 */
#include <gtest/gtest.h>

#include "platform/AdMediationSettings.h"

using platform::AdMediationSettings;
using platform::parseAdMediationSettings;

namespace {

TEST(AdMediationSettings, AnEmptyObjectGivesTheDefaults) {
    const auto settings = parseAdMediationSettings("{}");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->adsOff);
    EXPECT_FALSE(settings->developerFill);
    EXPECT_DOUBLE_EQ(settings->refreshInterval, AdMediationSettings::defaultRefreshInterval);
    EXPECT_TRUE(settings->banners.empty());
}

// The unknown members are "version" at the top level and "campaign" inside a banner, so additions
// must be tolerated in both places.
TEST(AdMediationSettings, ReadsEveryMemberAndIgnoresUnknownOnes) {
    const auto settings = parseAdMediationSettings(R"({
        "adsOff": true, "developerFill": true, "refreshInterval": 45.5, "version": 3,
        "banners": [
            {"image": "A.png", "width": 320, "height": 50, "link": "https://example.org/a"},
            {"image": "B.png", "width": 728.5, "height": 90, "campaign": "x"}
        ]})");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->adsOff);
    EXPECT_TRUE(settings->developerFill);
    EXPECT_DOUBLE_EQ(settings->refreshInterval, 45.5);
    ASSERT_EQ(settings->banners.size(), 2u);
    EXPECT_EQ(settings->banners[0].image, "A.png");
    EXPECT_EQ(settings->banners[0].size, (platform::Size{320, 50}));
    EXPECT_EQ(settings->banners[0].link, QUrl("https://example.org/a"));
    // 728.5 has an exact float form, so comparing with == is sound.
    EXPECT_EQ(settings->banners[1].size, (platform::Size{728.5f, 90}));
    EXPECT_TRUE(settings->banners[1].link.isEmpty());
}

// A server cannot make the view refetch many times a second.
TEST(AdMediationSettings, ARefreshIntervalUnderASecondIsASecond) {
    const auto settings = parseAdMediationSettings(R"({"refreshInterval": 0.001})");
    ASSERT_TRUE(settings);
    EXPECT_DOUBLE_EQ(settings->refreshInterval, AdMediationSettings::shortestRefreshInterval);
}

// One bad member refuses the whole text, and types are not converted: "30" is no number and 1 is
// no boolean. A negative interval is refused, whereas the small positive one above is raised.
TEST(AdMediationSettings, RefusesWrongShapes) {
    for (const char* text :
         {"", "null", "[]", "1", R"({"refreshInterval": "30"})", R"({"refreshInterval": -1})",
          R"({"developerFill": 1})", R"({"banners": [{}]})", R"({"banners": [7]})",
          R"({"banners": [{"image": 5, "width": 320, "height": 50}]})",
          R"({"banners": [{"image": "A.png", "width": 0, "height": 50}]})",
          R"({"banners": [{"image": "A.png", "width": 320, "height": 20000}]})",
          R"({"adsOff": false,})", R"({"adsOff": false} trailing)"}) {
        EXPECT_FALSE(parseAdMediationSettings(text)) << text;
    }
}

}  // namespace
