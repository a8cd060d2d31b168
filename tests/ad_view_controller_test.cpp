/*
 * Tests the host view that holds a banner mediation view, from construction through the first ad
 * to deletion. A host starts empty; getAdFromNetwork gives it the mediation view, and an arriving
 * ad resizes that view and reports the size to the delegate. A test writes the banner
 * configuration before it makes the host, runs the event loop until the recording delegate has a
 * size, then compares frames, animation history or live connections. Animations follow a manual
 * clock, so they stand still until a test moves it. Settings and animator are shared by the whole
 * process, which is why the fixture sets them up and puts them back around each test.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AppSettings.h"
#include "Common/AdViewController.h"
#include "platform/AdMediationView.h"
#include "platform/Animator.h"
#include "platform/Deferred.h"
#include "platform/Device.h"
#include "platform/HouseBannerView.h"
#include "platform/UrlLoading.h"
#include "platform/ViewController.h"
#include "support/AdBundle.h"

using namespace platform;

namespace {

// The two keys differ, so a test can tell from the key alone which setting was read.
const QString phoneKey = QStringLiteral("11111111111111111111111111111111");
const QString padKey = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");

// Keeps the reported sizes in order. The optional hook runs inside the callback, so a test can
// look at the views at the very moment of the report.
class RecordingDelegate : public AdViewControllerDelegate {
public:
    void adViewControllerDidReceiveAd(Size size) override {
        sizes.push_back(size);
        if (onReceive) onReceive(size);
    }
    std::vector<Size> sizes;
    std::function<void(Size)> onReceive;
};

// Builds a configuration with a single banner; 320 and 50 are written as "width": 320, "height":
// 50, without a fraction.
QByteArray oneBanner(float width, float height) {
    return QStringLiteral(
               R"({"banners": [{"image": "HouseBanner_Tip1.png", "width": %1, "height": %2}]})")
        .arg(double{width})
        .arg(double{height})
        .toUtf8();
}

class AdViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the keys are overwritten, because TearDown copies this value back over
        // the shared settings.
        saved = AppSettings::current();
        AppSettings::current().phoneAdKey = phoneKey;
        AppSettings::current().padAdKey = padKey;
        Animator::shared().setClock(clock);
        // Blocks committed by an earlier test must not be taken for one of this test's.
        Animator::shared().clearHistory();
        screen = std::make_unique<View>(Rect{0, 0, 768, 1024});
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        bundle.removeConfiguration();  // no ad arrives unless a test writes one
    }
    void TearDown() override {
        // Takes down the hosts still attached to the screen while the clock and settings they were
        // made with are in place.
        screen.reset();
        // No event loop runs here, so objects waiting for deleteLater would otherwise live on into
        // the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Animator::shared().tick();
        Animator::shared().setClock(nullptr);
        AppSettings::current() = saved;
    }

    // In the creators' order: frame, root view controller, delegate, own mask, start, add.
    AdViewController* makeHost(const Rect& frame, bool start = true) {
        auto* host = new AdViewController(frame);
        host->setRootViewController(&root);
        host->setDelegate(&delegate);
        host->setAutoresizingMask(AutoresizingFlexibleTopMargin);
        // Without the start the host has no mediation view yet, which some tests need.
        if (start) host->getAdFromNetwork();
        screen->addSubview(host);
        return host;
    }
    // Queues a marker and runs the loop until it fires, so that work queued earlier gets its turn
    // first.
    static void runQueuedPasses() {
        bool ran = false;
        performLater([&] { ran = true; });
        ASSERT_TRUE(test_support::runUntil([&] { return ran; }));
    }
    // The clock moves first; the tick then brings the animations to the new time.
    void advance(double seconds) {
        clock->advance(seconds);
        Animator::shared().tick();
    }

    AppSettings saved;
    test_support::AdBundle bundle;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<View> screen;
    // The host gets plain pointers to this and the delegate. Both outlive it because TearDown
    // deletes the screen before any member is destroyed.
    ViewController root;
    RecordingDelegate delegate;
};

TEST_F(AdViewControllerTest, ConstructionMakesNoMediationView) {
    AdViewController* host = makeHost({0, 427, 320, 53}, false);
    EXPECT_EQ(host->frame(), (Rect{0, 427, 320, 53}));
    EXPECT_EQ(host->mediationView(), nullptr);
    EXPECT_TRUE(host->subviews().empty());
    EXPECT_EQ(host->rootViewController(), &root);
    EXPECT_EQ(host->delegate(), &delegate);
}

// The strip takes the host's full width, and its height follows the idiom: 53 on a phone, 90 on a
// tablet. A device that gives no answer is treated as a phone, so a host of 768 by 90 gets a strip
// of 768 by 53 and the phone key.
TEST_F(AdViewControllerTest, StartPutsTheMediationViewAcrossTheTopByIdiom) {
    struct Case {
        std::optional<UserInterfaceIdiom> idiom;  // none: the device does not answer
        float width;
        Rect expected;
        QString key;
    };
    const std::vector<Case> cases{
        {UserInterfaceIdiom::Phone, 320, {0, 0, 320, 53}, phoneKey},
        {UserInterfaceIdiom::Pad, 768, {0, 0, 768, 90}, padKey},
        {std::nullopt, 768, {0, 0, 768, 53}, phoneKey},
    };
    for (const Case& c : cases) {
        Device::currentDevice().setUserInterfaceIdiom(c.idiom);
        AdViewController* host = makeHost({0, 400, c.width, 90});
        AdMediationView* mediation = host->mediationView();
        ASSERT_NE(mediation, nullptr);
        EXPECT_EQ(mediation->frame(), c.expected);
        EXPECT_EQ(mediation->autoresizingMask(), 5u);
        EXPECT_EQ(host->subviews(), std::vector<View*>{mediation});
        EXPECT_EQ(mediation->delegate(), host);
        EXPECT_EQ(mediation->applicationKey(), c.key);  // asked while it was created
        EXPECT_EQ(host->mediationApplicationKey(), c.key);
        EXPECT_EQ(host->devOrientation(), InterfaceOrientationPortrait);
        EXPECT_EQ(host->frame(), (Rect{0, 400, c.width, 90}));
        EXPECT_EQ(mediation->currentBanner(), nullptr);  // nothing until the first ad
        // Each round gets a host of its own, as the idiom is read when the mediation view is made.
        delete host;
    }
}

TEST_F(AdViewControllerTest, ANewAdAnimatesOverSevenTenthsAndTheDelegateHearsAtOnce) {
    bundle.writeConfiguration(oneBanner(320, 50));
    AdViewController* host = makeHost({0, 427, 320, 53});
    AdMediationView* mediation = host->mediationView();
    // These checks sit in the callback because the model frame already has its final value while
    // the presentation frame still shows the old one. The gap lasts only until the clock moves.
    delegate.onReceive = [&](Size) {
        EXPECT_EQ(mediation->frame(), (Rect{0, 0, 320, 50}));
        EXPECT_EQ(mediation->presentationFrame(), (Rect{0, 0, 320, 53}));  // not yet moved
        EXPECT_TRUE(Animator::shared().isAnimating(mediation));
    };
    ASSERT_TRUE(test_support::runUntil([&] { return !delegate.sizes.empty(); }));
    EXPECT_EQ(delegate.sizes, std::vector<Size>{(Size{320, 50})});

    const CommittedAnimation& block = Animator::shared().history().back();
    EXPECT_TRUE(block.name.isNull());
    EXPECT_DOUBLE_EQ(block.duration, 0.7);
    ASSERT_EQ(block.changes.size(), 1u);
    EXPECT_EQ(block.changes[0].view, mediation);
    EXPECT_EQ(block.changes[0].from, (Rect{0, 0, 320, 53}));
    EXPECT_EQ(block.changes[0].to, (Rect{0, 0, 320, 50}));

    // Half of the 0.7 seconds. The height only has to lie strictly between 50 and 53, which leaves
    // the animation curve open.
    advance(0.35);
    EXPECT_GT(mediation->presentationFrame().height, 50.0f);
    EXPECT_LT(mediation->presentationFrame().height, 53.0f);
    advance(0.35);
    EXPECT_EQ(mediation->presentationFrame(), (Rect{0, 0, 320, 50}));
    EXPECT_FALSE(Animator::shared().isAnimating(mediation));
    EXPECT_EQ(host->frame(), (Rect{0, 427, 320, 53}));  // the creator moves the host, not we
}

TEST_F(AdViewControllerTest, TheNewAdGoesToXZeroAndKeepsY) {
    bundle.writeConfiguration(oneBanner(300, 50));
    AdViewController* host = makeHost({0, 427, 320, 53});
    // Moved away from the corner to show which coordinate survives: x goes from 10 to 0, y stays
    // 4, and the size becomes the banner's 300 by 50.
    host->mediationView()->setFrame({10, 4, 320, 53});
    ASSERT_TRUE(test_support::runUntil([&] { return !delegate.sizes.empty(); }));
    EXPECT_EQ(host->mediationView()->frame(), (Rect{0, 4, 300, 50}));
    EXPECT_EQ(delegate.sizes, std::vector<Size>{(Size{300, 50})});
}

TEST_F(AdViewControllerTest, TheDefaultSizeIsTakenOnATablet) {
    Device::currentDevice().setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    AdViewController* host = makeHost({0, 934, 768, 90});
    // Calling the callback by hand reports the mediation view's default size, so the 768 wide
    // strip shrinks to 728 by 90 although no banner exists.
    host->mediationDidAnimateToNewAdIn(*host->mediationView());  // no ad network has filled it
    EXPECT_EQ(host->mediationView()->frame(), (Rect{0, 0, 728, 90}));
    EXPECT_EQ(delegate.sizes, std::vector<Size>{(Size{728, 90})});
}

TEST_F(AdViewControllerTest, WithoutADelegateTheViewIsStillResized) {
    bundle.writeConfiguration(oneBanner(320, 50));
    AdViewController* host = makeHost({0, 427, 320, 53});
    host->setDelegate(nullptr);
    // Nobody reports to the recorder here, so the changed height is the sign that the ad has
    // arrived.
    ASSERT_TRUE(
        test_support::runUntil([&] { return host->mediationView()->frame().height == 50.0f; }));
    // Gives a report that was still queued the chance to turn up before the list is checked for
    // being empty.
    runQueuedPasses();
    EXPECT_EQ(host->mediationView()->frame(), (Rect{0, 0, 320, 50}));
    EXPECT_TRUE(delegate.sizes.empty());
}

TEST_F(AdViewControllerTest, TheShippedConfigurationFillsTheStripOnBothIdioms) {
    // From here the configuration and images come from the test bundle directory, not from the
    // fixture's written one.
    Bundle::mainBundle().setResourcePath(QStringLiteral(TEST_BUNDLE_DIR));
    struct Case {
        UserInterfaceIdiom idiom;
        Rect frame;
        Size banner;
    };
    for (const Case& c : {Case{UserInterfaceIdiom::Phone, {0, 427, 320, 53}, {320, 50}},
                          Case{UserInterfaceIdiom::Pad, {0, 934, 768, 90}, {728, 90}}}) {
        Device::currentDevice().setUserInterfaceIdiom(c.idiom);
        // The size left from the phone round would end the tablet round's wait at once.
        delegate.sizes.clear();
        AdViewController* host = makeHost(c.frame);
        ASSERT_TRUE(test_support::runUntil([&] { return !delegate.sizes.empty(); }));
        EXPECT_EQ(delegate.sizes, std::vector<Size>{c.banner});
        ASSERT_NE(host->mediationView()->currentBanner(), nullptr);
        EXPECT_FALSE(host->mediationView()->currentBanner()->image().isNull());
        delete host;
    }
}

// devOrientation is a snapshot from the start, while mediationCurrentOrientation asks the root
// view controller on each call. After the turn to landscape the two therefore differ.
TEST_F(AdViewControllerTest, OrientationIsAskedAnewAndTheRootPresents) {
    AdViewController* host = makeHost({0, 427, 320, 53});
    EXPECT_EQ(host->devOrientation(), InterfaceOrientationPortrait);
    root.setInterfaceOrientation(InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(host->mediationCurrentOrientation(), InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(host->mediationView()->currentOrientation(), InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(host->devOrientation(), InterfaceOrientationPortrait);  // taken once, at the start

    EXPECT_EQ(host->mediationPresentingViewController(), &root);
    ViewController other;
    host->setRootViewController(&other);
    EXPECT_EQ(host->mediationPresentingViewController(), &other);
    // The local controller is destroyed at the end of this test, before the host, so the host has
    // to let go of it.
    host->setRootViewController(nullptr);
}

TEST_F(AdViewControllerTest, RotationBeforeTheStartDoesNothingAndAfterwardsPassesOn) {
    AdViewController* host = makeHost({0, 427, 320, 53}, false);
    host->rotateToOrientation(InterfaceOrientationLandscapeRight);
    EXPECT_TRUE(host->subviews().empty());
    host->getAdFromNetwork();
    // The rotation before the start was not remembered: the new mediation view begins in portrait.
    EXPECT_EQ(host->mediationView()->orientation(), InterfaceOrientationPortrait);
    host->rotateToOrientation(InterfaceOrientationLandscapeRight);
    EXPECT_EQ(host->mediationView()->orientation(), InterfaceOrientationLandscapeRight);
}

TEST_F(AdViewControllerTest, AMediationViewThatOutlivesItsHostCallsNothing) {
    bundle.writeConfiguration(QByteArrayLiteral(
        R"({"banners": [{"image": "HouseBanner_Tip1.png", "width": 320, "height": 50},
                        {"image": "HouseBanner_Tip2.png", "width": 320, "height": 50}]})"));
    AdViewController* host = makeHost({0, 427, 320, 53});
    // Something else keeps the mediation view (as its own timers and requests can).
    auto keeper = std::make_unique<View>(Rect{0, 0, 320, 53});
    QPointer<AdMediationView> mediation = host->mediationView();
    // Moves the view out of the host's children, so deleting the host no longer deletes it.
    keeper->addSubview(mediation);

    // The first ad is in and its announcement queued when the host goes.
    ASSERT_TRUE(test_support::runUntil([&] { return mediation->currentBanner() != nullptr; }));
    // The banner is set before the delegate is told. The test needs exactly this gap, with the
    // report still pending.
    ASSERT_TRUE(delegate.sizes.empty());
    delete host;
    ASSERT_FALSE(mediation.isNull());
    EXPECT_EQ(mediation->delegate(), nullptr);
    // The pending report now gets its turn with the host gone and must reach nobody.
    runQueuedPasses();

    // A later refresh and its transition run to their end without it.
    mediation->requestFreshAd();
    ASSERT_TRUE(test_support::runUntil([&] { return mediation->isTransitioning(); }));
    // The transition follows the manual clock as well, so one step over its whole length finishes
    // it.
    advance(AdMediationView::transitionDuration);
    runQueuedPasses();
    EXPECT_EQ(mediation->currentBanner()->imageName(), "HouseBanner_Tip2.png");
    EXPECT_TRUE(delegate.sizes.empty());
}

TEST_F(AdViewControllerTest, AHostThatGoesWithItsMediationViewLeavesNoFetchBehind) {
    bundle.writeConfiguration(oneBanner(320, 50));
    // Compared with a count taken beforehand, so connections from elsewhere do not matter.
    const std::size_t connections = UrlConnection::liveCount();
    AdViewController* host = makeHost({0, 427, 320, 53});
    QPointer<AdMediationView> mediation = host->mediationView();
    EXPECT_GT(UrlConnection::liveCount(), connections);
    delete host;
    EXPECT_TRUE(mediation.isNull());
    runQueuedPasses();
    // A second pass also catches work that the first one queued.
    runQueuedPasses();
    EXPECT_EQ(UrlConnection::liveCount(), connections);
    EXPECT_TRUE(delegate.sizes.empty());
}

}  // namespace
