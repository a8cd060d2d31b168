// Advertising at launch: the cross-promotion request at launch and on each return to the
// foreground, and the main screen's banner strip, centred on each new banner.
#include <gtest/gtest.h>

#include <QTest>

#include "AppDelegate.h"
#include "AppSettings.h"
#include "Common/AdViewController.h"
#include "Common/AdsView.h"
#include "platform/Animator.h"
#include "platform/Device.h"
#include "platform/NavigationController.h"
#include "platform/Screen.h"
#include "platform/View.h"
#include "support/FakeBatteryBackend.h"
#include "support/HttpTestServer.h"

using namespace test_support;

namespace {

using platform::Rect;
using platform::UserInterfaceIdiom;

// The line break inside the raw string reaches the client as plain JSON whitespace. The single
// entry is marked active, so a reply with this body leads to an alert, which the request tests
// wait for.
constexpr const char* activeOffer = R"({"status": [{"isActive": 1}],
  "ads": [{"id": "7", "urlScheme": "batteryestimatortest-none://", "title": "T", "text": "M"}]})";

// Each test drives a real AppDelegate against a local HTTP server. Settings, device, screen and
// the pop-up from AdsView are shared by the whole process, so SetUp and TearDown have to put them
// back between tests.
class AdvertisingStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A pop-up left by an earlier test would bring its own status along, so it is dropped
        // before anything launches.
        AdsView::destroyZuvAdView();
        // The target holds the query string as well as the path, hence the substring match. Other
        // paths get an empty JSON object and a 200, so they complete without counting as offers
        // requests.
        server.setHandler([](const HttpRequestRecord& request) {
            if (request.target.contains("/ads.php")) return HttpTestServer::reply(200, activeOffer);
            return HttpTestServer::reply(200, "{}");
        });
        // Saved before the next line overwrites it, since TearDown writes this value back into the
        // shared settings.
        savedServerBase = AppSettings::current().serverBase;
        AppSettings::current().serverBase = server.url(QStringLiteral("/applications/zuvAds"));
    }
    // Some tests call this at the end of each loop pass and the framework calls it once more
    // afterwards, so every step has to bear repeating.
    void TearDown() override {
        delegate.reset();
        AdsView::destroyZuvAdView();
        AppSettings::current().serverBase = savedServerBase;
        platform::Device::currentDevice().setUserInterfaceIdiom(UserInterfaceIdiom::Phone);
        platform::Device::currentDevice().setBatteryMonitoringEnabled(false);
        platform::Screen::setMainScreenBounds({0, 0, 320, 480});
    }

    // Screen bounds and idiom are set before the delegate exists, because the strip is laid out
    // during the launch and its expected frame depends on both.
    void launch(UserInterfaceIdiom idiom) {
        const bool pad = idiom == UserInterfaceIdiom::Pad;
        platform::Screen::setMainScreenBounds(pad ? Rect{0, 0, 768, 1024} : Rect{0, 0, 320, 480});
        auto& device = platform::Device::currentDevice();
        device.setUserInterfaceIdiom(idiom);
        device.setBatteryBackend(std::make_unique<FakeBatteryBackend>());
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(nullptr, {}));
    }

    // Counts from the server's full record each time, so the result is a running total for the
    // test, not the number since the last call.
    std::size_t offersRequests() const {
        std::size_t count = 0;
        for (const HttpRequestRecord& request : server.requests()) {
            if (request.target.contains("/ads.php")) ++count;
        }
        return count;
    }

    HttpTestServer server;
    QString savedServerBase;
    // Declared after the server, so it would be destroyed first even if TearDown had not already
    // reset it.
    std::unique_ptr<AppDelegate> delegate;
};

// The strip spans the full width and ends at the screen's bottom edge: 427 + 53 = 480 on the phone
// and 934 + 90 = 1024 on the pad.
TEST_F(AdvertisingStartTest, TheStripSitsAtTheBottomAboveTheMainScreen) {
    for (const auto& [idiom, frame] : {std::pair{UserInterfaceIdiom::Phone, Rect{0, 427, 320, 53}},
                                       std::pair{UserInterfaceIdiom::Pad, Rect{0, 934, 768, 90}}}) {
        launch(idiom);
        ASSERT_FALSE(adView.isNull());
        EXPECT_EQ(adView->frame(), frame);
        EXPECT_EQ(adView->autoresizingMask(), 5u);
        EXPECT_EQ(adView->rootViewController(), delegate->navController());
        EXPECT_EQ(adView->delegate(), delegate.get());
        EXPECT_NE(adView->mediationView(), nullptr);  // started
        platform::View* container = delegate->navController()->view();
        EXPECT_EQ(adView->superview(), container);
        EXPECT_EQ(container->subviews().back(), adView.data());  // added last: on top
        TearDown();
    }
}

TEST_F(AdvertisingStartTest, EachBannerCentresTheStripFromTheSameTopEdge) {
    // The expected x is half of screen width minus banner width: (768 - 728) / 2 = 20, (320 - 468)
    // / 2 = -74, (320 - 301) / 2 = 9.5. The y stays at the launch value whatever the height, so a
    // 100-point banner on the phone reaches 527, past the 480 bottom.
    const struct {
        UserInterfaceIdiom idiom;
        platform::Size banner;
        Rect expected;
    } cases[] = {
        {UserInterfaceIdiom::Phone, {320, 53}, {0, 427, 320, 53}},
        {UserInterfaceIdiom::Pad, {728, 90}, {20, 934, 728, 90}},
        {UserInterfaceIdiom::Pad, {320, 53}, {224, 934, 320, 53}},
        {UserInterfaceIdiom::Phone, {468, 60}, {-74, 427, 468, 60}},   // overhangs both edges
        {UserInterfaceIdiom::Phone, {301, 50}, {9.5f, 427, 301, 50}},  // fractions stay
        {UserInterfaceIdiom::Phone, {320, 100}, {0, 427, 320, 100}},   // taller: grows downward
        {UserInterfaceIdiom::Pad, {768, 120}, {0, 934, 768, 120}},
    };
    for (const auto& c : cases) {
        launch(c.idiom);
        SCOPED_TRACE(testing::Message() << c.banner.width << " x " << c.banner.height);
        // Called directly, so the size is exact and no banner has to load.
        delegate->adViewControllerDidReceiveAd(c.banner);
        EXPECT_EQ(adView->frame(), c.expected);
        EXPECT_FALSE(platform::Animator::shared().isAnimating(adView.data()));  // at once
        TearDown();
    }
}

// Each result must depend on the screen and the new banner alone, not on the previous frame. After
// 468 the 300-wide banner lands at (320 - 300) / 2 = 10, and the 320-wide one returns to 0. The
// top stays at 427 through heights of 60, 50 and 53.
TEST_F(AdvertisingStartTest, ASecondBannerRecentresWithoutDrift) {
    launch(UserInterfaceIdiom::Phone);
    delegate->adViewControllerDidReceiveAd({468, 60});
    delegate->adViewControllerDidReceiveAd({300, 50});
    EXPECT_EQ(adView->frame(), (Rect{10, 427, 300, 50}));
    delegate->adViewControllerDidReceiveAd({320, 53});
    EXPECT_EQ(adView->frame(), (Rect{0, 427, 320, 53}));
}

TEST_F(AdvertisingStartTest, TheStripFillsWithAHouseBannerAndIsCentredOnIt) {
    launch(UserInterfaceIdiom::Pad);
    AdViewController* host = adView.data();
    // The first banner arrives on a later pass of the loop and is reported to the delegate,
    // which sizes the host to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->frame() != Rect{0, 934, 768, 90}; }, 10000));
    // The banner's size is not assumed: the expected x is worked out from whatever width the host
    // was given.
    const Rect frame = host->frame();
    EXPECT_EQ(frame.y, 934.0f);
    EXPECT_FLOAT_EQ(frame.x, (768.0f - frame.width) * 0.5f);
}

// Each return comes only after the status is idle again, because a return during a pending request
// sends nothing. The total therefore goes 1, 2, 3.
TEST_F(AdvertisingStartTest, OneOffersRequestAtLaunchAndOneMoreForEachReturn) {
    launch(UserInterfaceIdiom::Phone);
    AdsView* popUp = AdsView::zuvAdView();
    // Read before this test starts to wait on the event loop, while the reply is still to be
    // handled.
    EXPECT_EQ(popUp->popStatus(), PopStatusWaiting);  // asked during the launch
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->popStatus() == PopStatusIdle; },
                                10000));  // the reply showed its alert
    ASSERT_EQ(offersRequests(), 1u);
    EXPECT_EQ(server.requests().front().target,
              "/applications/zuvAds/ads.php?applicationId=318604927&device=0");

    for (std::size_t returns = 1; returns <= 2; ++returns) {
        delegate->applicationWillEnterForeground(nullptr);
        EXPECT_EQ(popUp->popStatus(), PopStatusWaiting);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->popStatus() == PopStatusIdle; }, 10000));
        EXPECT_EQ(offersRequests(), 1 + returns);
    }
}

TEST_F(AdvertisingStartTest, AReturnWhileTheRequestIsOutSendsNothingMore) {
    launch(UserInterfaceIdiom::Phone);
    delegate->applicationWillEnterForeground(nullptr);  // the launch's request is still out
    // Waiting for idle lets the launch's request finish before the count is read; a second request
    // sent on the return would make it 2.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return AdsView::zuvAdView()->popStatus() == PopStatusIdle; }, 10000));
    EXPECT_EQ(offersRequests(), 1u);
}

}  // namespace
