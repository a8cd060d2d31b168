/*
 * Puts an AdMediationView inside a shown parent view and checks which calls its delegate gets, in
 * what order, and which banner is current. The delegates append an entry per call to a log, so a
 * test can wait for the log to reach a length and then compare it whole. Configurations come from
 * a document in a test bundle or from a test HTTP server. Fetches and queued calls need the event
 * loop to turn, whereas a slide moves only when advance() steps a manual clock, so a test needs
 * both to see a later ad through.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AdMediationView.h"
#include "platform/Animator.h"
#include "platform/Configuration.h"
#include "platform/Deferred.h"
#include "platform/Device.h"
#include "platform/HouseBannerView.h"
#include "platform/ViewController.h"
#include "support/AdBundle.h"
#include "support/EndlessHttpServer.h"
#include "support/HttpTestServer.h"
#include "support/UrlCatcher.h"
#include "support/WindowInput.h"

using namespace platform;
using test_support::HttpTestServer;

namespace {

// The view must hand this back unchanged, both from applicationKey() and in the query of an HTTP
// fetch.
const QString testKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// Answers only the two questions that every delegate must answer.
class RequiredDelegate : public AdMediationDelegate {
public:
    // The log is held by reference and must outlive the delegate. Some tests give two delegates
    // separate logs to tell their calls apart.
    explicit RequiredDelegate(std::vector<std::string>& log) : log_(log) {}

    QString mediationApplicationKey() override {
        note("key");
        return testKey;
    }
    ViewController* mediationPresentingViewController() override {
        // No expected log holds this entry, so a view that asked for the presenter would fail
        // those comparisons.
        note("presenter");
        return &controller;
    }

    // Public so that a test can set its orientation, which ObservingDelegate then reports as its
    // own answer.
    ViewController controller;

protected:
    void note(std::string event) { log_.push_back(std::move(event)); }

private:
    std::vector<std::string>& log_;
};

// Also answers the notifications, but leaves filling a banner itself to the view.
class ObservingDelegate : public RequiredDelegate,
                          public AdMediationCurrentOrientation,
                          public AdMediationDidReceiveAd,
                          public AdMediationDidFailToReceiveAd,
                          public AdMediationDidAnimateToNewAd,
                          public AdMediationAdsAreOff {
public:
    using RequiredDelegate::RequiredDelegate;

    // Leaves no log entry, so the compared logs say nothing of how often the view asks.
    InterfaceOrientation mediationCurrentOrientation() override {
        return controller.interfaceOrientation();
    }
    void mediationDidReceiveAd(AdMediationView& view) override {
        // The entry is made before the hook runs, so whatever the hook logs or queues comes after
        // it. The hook may delete the view, which is therefore not used again here.
        note("received");
        if (onReceived) onReceived(view);
    }
    void mediationDidFailToReceiveAdUsingBackup(AdMediationView&, bool usingBackup) override {
        note(usingBackup ? "failed, backup" : "failed");
    }
    void mediationDidAnimateToNewAdIn(AdMediationView& view) override {
        note("animated");
        if (onAnimated) onAnimated(view);
    }
    void mediationReceivedNotificationAdsAreOff(AdMediationView&) override { note("ads off"); }

    // Optional hooks that let a test look at the view, or act on it, at the very moment of the
    // call.
    std::function<void(AdMediationView&)> onReceived;
    std::function<void(AdMediationView&)> onAnimated;
};

// Adds the developer fill that ObservingDelegate lacks. It only logs the request and supplies no
// banner, so the view stays empty.
class FullDelegate : public ObservingDelegate, public AdMediationDeveloperFill {
public:
    using ObservingDelegate::ObservingDelegate;
    void mediationReceivedRequestForDeveloperToFulfill(AdMediationView&) override {
        note("developer fill");
    }
};

// `more` is pasted in ahead of the banners and must end with its own comma: passing "adsOff": true
// with a comma gives an object holding refreshInterval, adsOff and banners. The interval of 12 is
// what the tests read back from the view.
QByteArray bannersDocument(const QByteArray& banners, const QByteArray& more = {}) {
    return R"({"refreshInterval": 12, )" + more + R"("banners": [)" + banners + "]}";
}
// The order matters: the rotation tests expect Tip1, Tip2, Tip3 and then Tip1 again.
const QByteArray phoneTips = R"({"image": "HouseBanner_Tip1.png", "width": 320, "height": 50},
    {"image": "HouseBanner_Tip2.png", "width": 320, "height": 50},
    {"image": "HouseBanner_Tip3.png", "width": 320, "height": 50})";

class AdMediationViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any view exists, so every slide in the test runs on the manual clock.
        Animator::shared().setClock(clock);
        // 768 points leave room for the 728-point banner as well as the 320-point ones.
        screen = std::make_unique<View>(Rect{0, 0, 768, 480});
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    void TearDown() override {
        // The views go first, then the deletions they deferred, which would otherwise wait for an
        // event loop that no longer turns here. The tick lets the shared animator run once more
        // before this test's clock is taken from it, since the animator outlives the fixture.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Animator::shared().tick();
        Animator::shared().setClock(nullptr);
    }

    // Created, framed at the screen's bottom and added, as a host does.
    AdMediationView* start(AdMediationDelegate& delegate, float width = 320.0f) {
        // create() returns a view that nobody owns yet and that a later pass deletes if it is
        // still unclaimed, so it must be added before the event loop turns.
        AdMediationView* view = AdMediationView::create(&delegate);
        // The view's top is at y 400, which the tap test relies on for its coordinates.
        view->setFrame({0, 400, width, 53});
        screen->addSubview(view);
        return view;
    }
    // Waits for at least `count` entries, so an unexpected extra call does not hang the wait; it
    // shows when the whole log is compared afterwards.
    bool waitForEvents(std::size_t count) {
        return test_support::runUntil([&] { return log.size() >= count; });
    }
    // Every call queued before this one has run.
    static void runQueuedPasses() {
        bool ran = false;
        performLater([&] { ran = true; });
        ASSERT_TRUE(test_support::runUntil([&] { return ran; }));
    }
    // Moving the clock changes nothing by itself; the tick is what makes the animator apply the
    // new time, and a slide that ends is announced from inside it.
    void advance(double seconds) {
        clock->advance(seconds);
        Animator::shared().tick();
    }
    // Empty when no banner is shown, so a test can compare without checking for null first.
    static QString shownImage(const AdMediationView* view) {
        return view->currentBanner() ? view->currentBanner()->imageName() : QString();
    }

    test_support::AdBundle bundle;
    // GoogleTest builds a new fixture for each test, so the clock and the log start afresh every
    // time.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<View> screen;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// A null delegate gives a null view. With a delegate, the key is asked for inside create(), and
// the address defaults to the bundle's own document.
TEST_F(AdMediationViewTest, CreationAsksForTheKeyAndRefusesNoDelegate) {
    EXPECT_EQ(AdMediationView::create(nullptr), nullptr);
    bundle.writeConfiguration(bannersDocument(phoneTips));
    ObservingDelegate delegate(log);
    AdMediationView* view = AdMediationView::create(&delegate);
    EXPECT_EQ(log, Log{"key"});  // before create returned
    EXPECT_EQ(view->applicationKey(), testKey);
    EXPECT_EQ(view->delegate(), &delegate);
    EXPECT_TRUE(view->configurationUrl().isLocalFile());
    EXPECT_EQ(view->configurationUrl().toLocalFile(),
              QDir(bundle.path()).filePath(QStringLiteral("AdMediation.json")));
    screen->addSubview(view);
    EXPECT_EQ(view->currentBanner(), nullptr);  // nothing shows before the first ad
}

TEST_F(AdMediationViewTest, AViewThatNobodyKeepsGoesOnALaterPass) {
    RequiredDelegate delegate(log);
    // The QPointer turns null once the view is deleted, which makes the deletion visible without
    // touching the view.
    QPointer<AdMediationView> view = AdMediationView::create(&delegate);
    ASSERT_FALSE(view.isNull());
    runQueuedPasses();
    EXPECT_TRUE(view.isNull());
}

TEST_F(AdMediationViewTest, FirstAdIsAnnouncedOnAPassQueuedAfterItWasAdded) {
    bundle.writeConfiguration(bannersDocument(phoneTips));
    ObservingDelegate delegate(log);
    delegate.onReceived = [&](AdMediationView& view) {
        EXPECT_EQ(view.currentBanner(), nullptr);  // delivered, not yet added
        // Queued from inside the delivery. The view adds the banner and queues its announcement
        // after this, so the entry must land between "received" and "animated"; an announcement
        // made at once would come before it.
        performLater([&] { log.push_back("pass after delivery"); });
    };
    delegate.onAnimated = [&](AdMediationView& view) {
        ASSERT_NE(view.currentBanner(), nullptr);
        EXPECT_EQ(view.currentBanner()->frame(), (Rect{0, 0, 320, 50}));
        EXPECT_EQ(view.actualAdSize(), (Size{320, 50}));
    };
    AdMediationView* view = start(delegate);
    // The clock never moves here, so the first ad must appear and be announced without a slide.
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(log, (Log{"key", "received", "pass after delivery", "animated"}));
    EXPECT_EQ(shownImage(view), "HouseBanner_Tip1.png");
    EXPECT_FALSE(view->isTransitioning());
    EXPECT_TRUE(view->isRefreshScheduled());
    EXPECT_DOUBLE_EQ(view->refreshInterval(), 12.0);
}

// Counts on the log: the first ad leaves three entries, the fresh request adds "key" at once as
// the fourth, and its delivery is the fifth. "animated" may follow only when the slide has run its
// full length.
TEST_F(AdMediationViewTest, LaterAdsSlideInAndAreAnnouncedWhenTheTransitionHasEnded) {
    bundle.writeConfiguration(bannersDocument(phoneTips));
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(waitForEvents(3));
    QPointer<HouseBannerView> first = view->currentBanner();

    view->requestFreshAd();        // what the refresh timer does
    EXPECT_EQ(log.back(), "key");  // the key is asked again for each fetch
    ASSERT_TRUE(waitForEvents(5));
    EXPECT_EQ(log.back(), "received");
    // The arriving banner is current from the start of the slide, while the old one is still on
    // its way out.
    HouseBannerView* second = view->currentBanner();
    EXPECT_EQ(second->imageName(), "HouseBanner_Tip2.png");
    EXPECT_TRUE(view->isTransitioning());
    EXPECT_EQ(second->presentationFrame(), (Rect{320, 0, 320, 50}));  // just outside, on the right
    EXPECT_EQ(view->actualAdSize(), (Size{320, 50}));

    // An announcement queued too early, at delivery instead of at the end, would run here and show
    // in the count below.
    runQueuedPasses();
    advance(AdMediationView::transitionDuration / 2);
    EXPECT_EQ(log.size(), 5u);  // still sliding: not yet announced
    // Only the bounds are checked, so the test holds for any easing that moves steadily between
    // the two ends.
    EXPECT_GT(second->presentationFrame().x, 0.0f);
    EXPECT_LT(second->presentationFrame().x, 320.0f);
    ASSERT_FALSE(first.isNull());
    EXPECT_LT(first->presentationFrame().x, 0.0f);  // the old one leaves on the left

    // Set only now, so that it does not run for the first ad, which came without a slide.
    delegate.onAnimated = [&](AdMediationView& v) {
        EXPECT_FALSE(v.isTransitioning());
        EXPECT_EQ(v.subviews().size(), 1u);
        EXPECT_EQ(v.currentBanner()->presentationFrame(), (Rect{0, 0, 320, 50}));
    };
    // The two halves add up to the full duration, so the slide ends inside this call and no
    // further wait is needed for the announcement.
    advance(AdMediationView::transitionDuration / 2);
    EXPECT_EQ(log.back(), "animated");
    EXPECT_TRUE(first.isNull());

    // The rotation goes round the list.
    for (const char* expected : {"HouseBanner_Tip3.png", "HouseBanner_Tip1.png"}) {
        // Each round adds "key" and "received" while waiting, and then "animated" from the
        // advance, so the wait is for two more than before.
        const std::size_t before = log.size();
        view->requestFreshAd();
        ASSERT_TRUE(waitForEvents(before + 2));
        advance(AdMediationView::transitionDuration);
        EXPECT_EQ(log.back(), "animated");
        EXPECT_EQ(shownImage(view), expected);
    }
}

// The second request comes while Tip2 is still sliding, as the clock has not moved since. Tip3
// takes over, Tip2 loses its "animated", and only one subview remains at the end.
TEST_F(AdMediationViewTest, ANewAdDuringATransitionEndsTheOldOne) {
    bundle.writeConfiguration(bannersDocument(phoneTips));
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(waitForEvents(3));
    view->requestFreshAd();
    ASSERT_TRUE(waitForEvents(5));
    view->requestFreshAd();
    ASSERT_TRUE(waitForEvents(7));
    // One full duration is enough, because only the newest slide still runs.
    advance(AdMediationView::transitionDuration);
    runQueuedPasses();
    // The interrupted transition is never announced; the one that ran to its end is.
    EXPECT_EQ(log, (Log{"key", "received", "animated", "key", "received", "key", "received",
                        "animated"}));
    EXPECT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(shownImage(view), "HouseBanner_Tip3.png");
}

// A width of 768 holds both banners and takes the 728 one; 320 holds only the smaller; 300 holds
// neither, which counts as a failed request.
TEST_F(AdMediationViewTest, ShowsTheWidestBannersThatFit) {
    bundle.writeConfiguration(bannersDocument(
        R"({"image": "HouseBanner_Tip1-Pad.png", "width": 728, "height": 90},
           {"image": "HouseBanner_Tip2.png", "width": 320, "height": 50})"));
    struct Case {
        float width;
        QString image;
    };
    for (const Case& c : {Case{768, "HouseBanner_Tip1-Pad.png"}, Case{320, "HouseBanner_Tip2.png"},
                          Case{300, ""}}) {
        log.clear();
        ObservingDelegate delegate(log);
        AdMediationView* view = start(delegate, c.width);
        // A failure ends after "key" and "failed"; a shown ad adds "received" and "animated",
        // three entries in all.
        ASSERT_TRUE(waitForEvents(c.image.isEmpty() ? 2 : 3));
        EXPECT_EQ(shownImage(view), c.image) << c.width;
        EXPECT_EQ(log.back(), c.image.isEmpty() ? "failed" : "animated") << c.width;
        // The delegate ends with this round of the loop, so the view that calls it has to go
        // first.
        delete view;
    }
}

// Before any banner is shown the size comes from the idiom alone: 728 by 90 on a pad, 320 by 53
// otherwise. Once a banner is current, the size is that banner's, such as 320 by 50.
TEST_F(AdMediationViewTest, DefaultAdSizeFollowsTheIdiom) {
    RequiredDelegate delegate(log);
    AdMediationView* view = start(delegate);
    Device& device = Device::currentDevice();
    device.setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    EXPECT_EQ(view->actualAdSize(), (Size{728, 90}));
    device.setUserInterfaceIdiom(UserInterfaceIdiom::Phone);
    EXPECT_EQ(view->actualAdSize(), (Size{320, 53}));
    device.setUserInterfaceIdiom(std::nullopt);  // no answer counts as a phone
    EXPECT_EQ(view->actualAdSize(), (Size{320, 53}));
}

// The document also lists usable banners, so an empty view shows that adsOff overrides them.
TEST_F(AdMediationViewTest, AdsOffIsAnnouncedAndShowsNothing) {
    bundle.writeConfiguration(bannersDocument(phoneTips, R"("adsOff": true, )"));
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(waitForEvents(2));
    runQueuedPasses();
    EXPECT_EQ(log, (Log{"key", "ads off"}));
    EXPECT_EQ(view->currentBanner(), nullptr);
    EXPECT_TRUE(view->isRefreshScheduled());  // it looks again later
}

// The same document serves both halves; only whether the delegate implements the developer fill
// differs. The view is deleted before the first delegate leaves its scope.
TEST_F(AdMediationViewTest, DeveloperFillIsServedByADelegateThatAnswersIt) {
    bundle.writeConfiguration(bannersDocument(phoneTips, R"("developerFill": true, )"));
    {
        FullDelegate answers(log);
        AdMediationView* view = start(answers);
        ASSERT_TRUE(waitForEvents(2));
        // Gives a banner that was wrongly delivered as well the chance to appear in the log.
        runQueuedPasses();
        EXPECT_EQ(log, (Log{"key", "developer fill"}));
        EXPECT_EQ(view->currentBanner(), nullptr);
        delete view;
    }
    log.clear();
    ObservingDelegate doesNot(log);  // the house banners stand in
    AdMediationView* view = start(doesNot);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(log, (Log{"key", "received", "animated"}));
    EXPECT_EQ(shownImage(view), "HouseBanner_Tip1.png");
}

// The document is well formed, since the parser does not look for the image; the failure comes
// when the banner is to be shown. One fetch covers both banners, hence a single "key", and
// "backup" says that another banner is tried.
TEST_F(AdMediationViewTest, AMissingImageFailsAndTheNextBannerIsTheBackup) {
    bundle.writeConfiguration(
        bannersDocument(R"({"image": "Missing.png", "width": 320, "height": 50},
                           {"image": "HouseBanner_Tip2.png", "width": 320, "height": 50})"));
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(log, (Log{"key", "failed, backup", "received", "animated"}));
    EXPECT_EQ(shownImage(view), "HouseBanner_Tip2.png");
}

TEST_F(AdMediationViewTest, UnusableConfigurationsAreFailedRequests) {
    // Broken syntax, wrong types, missing or negative sizes, an image name that is empty or climbs
    // out of its folder, and an empty list. 1e400 is beyond the range of a double, and the byte
    // 0xff cannot occur in valid UTF-8.
    const std::vector<QByteArray> documents{
        "",
        "{",
        "not json",
        R"({"banners": [],})",
        R"([{"image": "HouseBanner_Tip1.png", "width": 320, "height": 50}])",
        R"({"banners": {"image": "HouseBanner_Tip1.png"}})",
        R"({"banners": [{"image": "HouseBanner_Tip1.png", "width": "320", "height": 50}]})",
        R"({"banners": [{"image": "HouseBanner_Tip1.png", "width": 320}]})",
        R"({"banners": [{"image": "HouseBanner_Tip1.png", "width": 320, "height": -50}]})",
        R"({"banners": [{"image": "HouseBanner_Tip1.png", "width": 1e400, "height": 50}]})",
        R"({"banners": [{"image": "", "width": 320, "height": 50}]})",
        R"({"banners": [{"image": "../Battery_Full.png", "width": 320, "height": 50}]})",
        R"({"banners": [{"image": "HouseBanner_Tip1.png", "width": 320, "height": 50, "link": 7}]})",
        R"({"adsOff": "yes"})",
        R"({"refreshInterval": 0})",
        R"({"banners": []})",
        "{\"banners\": [{\"image\": \"HouseBanner_Tip1\xff.png\", \"width\": 320, \"height\": "
        "50}]}",
    };
    for (const QByteArray& document : documents) {
        log.clear();
        bundle.writeConfiguration(document);
        ObservingDelegate delegate(log);
        AdMediationView* view = start(delegate);
        ASSERT_TRUE(waitForEvents(2)) << document.toStdString();
        runQueuedPasses();
        // Plain "failed" without "backup", as no banner is left to try.
        EXPECT_EQ(log, (Log{"key", "failed"})) << document.toStdString();
        EXPECT_EQ(view->currentBanner(), nullptr) << document.toStdString();
        // A bad document must not end the cycle; a later refresh can pick up a corrected one.
        EXPECT_TRUE(view->isRefreshScheduled());
        delete view;
    }
    log.clear();
    // With no document at all there is no interval to read, so the default must apply.
    bundle.removeConfiguration();
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log, (Log{"key", "failed"}));
    EXPECT_DOUBLE_EQ(view->refreshInterval(), AdMediationSettings::defaultRefreshInterval);
}

// The three entries of the first ad are followed by "key" and "failed". The rewritten document is
// seen because each fetch reads it anew.
TEST_F(AdMediationViewTest, AFailedFetchKeepsTheBannerShown) {
    bundle.writeConfiguration(bannersDocument(phoneTips));
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(waitForEvents(3));
    bundle.writeConfiguration("{");
    view->requestFreshAd();
    ASSERT_TRUE(waitForEvents(5));
    EXPECT_EQ(log.back(), "failed");
    EXPECT_EQ(shownImage(view), "HouseBanner_Tip1.png");
}

// The document asks for developer fill, which this delegate cannot answer, so house banners stand
// in. The log stays silent about ads, so the test waits on the view's own state instead.
TEST_F(AdMediationViewTest, ADelegateWithoutTheOptionalCallsIsOnlyAsked) {
    bundle.writeConfiguration(bannersDocument(phoneTips, R"("developerFill": true, )"));
    RequiredDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(test_support::runUntil([&] { return view->currentBanner() != nullptr; }));
    view->rotateToOrientation(InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(view->currentOrientation(), InterfaceOrientationLandscapeLeft);  // its own
    view->requestFreshAd();
    ASSERT_TRUE(test_support::runUntil([&] { return view->isTransitioning(); }));
    advance(AdMediationView::transitionDuration);
    runQueuedPasses();
    // The key asked for at creation serves the first fetch; the second entry belongs to
    // requestFreshAd().
    EXPECT_EQ(log, (Log{"key", "key"}));
    EXPECT_EQ(shownImage(view), "HouseBanner_Tip2.png");
}

// orientation() gives what the view was last told, while currentOrientation() prefers the
// delegate's answer, here a different one, to show which wins.
TEST_F(AdMediationViewTest, OrientationIsTheDelegatesWhenItAnswers) {
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    view->rotateToOrientation(InterfaceOrientationLandscapeRight);
    EXPECT_EQ(view->orientation(), InterfaceOrientationLandscapeRight);
    delegate.controller.setInterfaceOrientation(InterfaceOrientationPortraitUpsideDown);
    EXPECT_EQ(view->currentOrientation(), InterfaceOrientationPortraitUpsideDown);
}

// Clearing the delegate does not stop the ads: the first banner and the later slide still come,
// only unannounced. The new delegate is then asked for the key by the next fetch.
TEST_F(AdMediationViewTest, AClearedDelegateIsNeverCalledAndAChangedOneIsCalledInstead) {
    bundle.writeConfiguration(bannersDocument(phoneTips));
    std::vector<std::string> otherLog;
    ObservingDelegate first(log);
    ObservingDelegate second(otherLog);
    AdMediationView* view = start(first);
    view->setDelegate(nullptr);
    ASSERT_TRUE(test_support::runUntil([&] { return view->currentBanner() != nullptr; }));
    runQueuedPasses();
    view->requestFreshAd();
    ASSERT_TRUE(test_support::runUntil([&] { return view->isTransitioning(); }));
    advance(AdMediationView::transitionDuration);
    runQueuedPasses();
    EXPECT_EQ(log, Log{"key"});  // only the question at creation

    view->setDelegate(&second);
    view->requestFreshAd();
    ASSERT_TRUE(test_support::runUntil([&] { return otherLog.size() >= 2; }));
    advance(AdMediationView::transitionDuration);
    EXPECT_EQ(otherLog, (Log{"key", "received", "animated"}));
    EXPECT_EQ(log, Log{"key"});
}

// The view is deleted inside its own callback, so it must not touch itself afterwards, and the
// pass that would have announced the banner must not run on it. The missing "animated" shows that
// it did not.
TEST_F(AdMediationViewTest, DelegateMayDestroyTheViewWhenToldOfTheAd) {
    bundle.writeConfiguration(bannersDocument(phoneTips));
    ObservingDelegate delegate(log);
    QPointer<AdMediationView> view = start(delegate);
    delegate.onReceived = [&](AdMediationView& v) { delete &v; };
    ASSERT_TRUE(waitForEvents(2));
    runQueuedPasses();
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(log, (Log{"key", "received"}));
}

TEST_F(AdMediationViewTest, ConfigurationOverHttpCarriesTheKey) {
    HttpTestServer server([](const test_support::HttpRequestRecord& request) {
        if (!request.target.startsWith("/ads/config.json")) {
            return HttpTestServer::reply(404, R"({"banners": []})");
        }
        return HttpTestServer::reply(200, bannersDocument(phoneTips));
    });
    bundle.removeConfiguration();  // the address given wins over the bundle
    Configuration::current().adConfigurationUrl = server.url(QStringLiteral("/ads/config.json"));
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(log, (Log{"key", "received", "animated"}));
    EXPECT_EQ(shownImage(view), "HouseBanner_Tip1.png");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/ads/config.json?key=" + testKey.toLatin1());

    // An HTTP error is a failed request, whatever its body says.
    log.clear();
    // The view already exists, so the failure below shows that the address is read again for each
    // fetch.
    Configuration::current().adConfigurationUrl = server.url(QStringLiteral("/elsewhere"));
    view->requestFreshAd();
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log, (Log{"key", "failed"}));
    EXPECT_EQ(shownImage(view), "HouseBanner_Tip1.png");
}

// The response has no Content-Length and its array never closes, so neither an announced size nor
// the end of the document can stop the reading; only a count of the bytes received can.
TEST_F(AdMediationViewTest, AConfigurationThatNeverEndsIsAFailedRequest) {
    test_support::EndlessHttpServer server("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
                                           R"({"banners": [)");
    Configuration::current().adConfigurationUrl = server.url(QStringLiteral("/ads/config.json"));
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log, (Log{"key", "failed"}));
    EXPECT_EQ(view->currentBanner(), nullptr);
    // Reading stopped near the bound: the server was not drained without end.
    EXPECT_LT(server.bodyBytesSent(), 64 * AdMediationView::maximumConfigurationLength);
}

// The address points at a valid document, so any ad shown would mean that the file was read. The
// view does not fall back to the bundle's copy either.
TEST_F(AdMediationViewTest, AnHttpAddressNeverReadsLocalFiles) {
    bundle.writeConfiguration(bannersDocument(phoneTips));
    // Only the bundle's own document may come from disk.
    Configuration::current().adConfigurationUrl =
        QUrl::fromLocalFile(QDir(bundle.path()).filePath(QStringLiteral("AdMediation.json")))
            .toString();
    ObservingDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log, (Log{"key", "failed"}));
    EXPECT_EQ(view->currentBanner(), nullptr);
}

TEST_F(AdMediationViewTest, ATapOpensOnlyAWebLink) {
    // The catcher also takes file and javascript addresses, so one opened by mistake is recorded
    // instead of passing unnoticed.
    test_support::UrlCatcher catcher({QStringLiteral("http"), QStringLiteral("https"),
                                      QStringLiteral("file"), QStringLiteral("javascript")});
    struct Case {
        QByteArray link;
        bool opens;
    };
    for (const Case& c : {Case{"https://example.org/tips?id=1", true},
                          Case{"http://example.org/", true}, Case{"file:///etc/passwd", false},
                          Case{"javascript:alert(1)", false}, Case{"https://", false}}) {
        bundle.writeConfiguration(bannersDocument(
            R"({"image": "HouseBanner_Tip1.png", "width": 320, "height": 50, "link": ")" + c.link +
            R"("})"));
        RequiredDelegate delegate(log);
        AdMediationView* view = start(delegate);
        ASSERT_TRUE(test_support::runUntil([&] { return view->currentBanner() != nullptr; }));
        // The catcher lasts through all the cases, so each one compares against the count before
        // its own tap.
        const std::size_t before = catcher.opened().size();
        // In the screen's coordinates; with the view's top at 400 this is 20 points down the
        // banner. The press moves by two points at most and still counts as a tap.
        test_support::drag(screen.get(), {100, 420}, {102, 421});  // a tap on the banner
        EXPECT_EQ(catcher.opened().size(), before + (c.opens ? 1 : 0)) << c.link.toStdString();
        if (c.opens) {
            EXPECT_EQ(catcher.opened().back(), QUrl(QString::fromLatin1(c.link)));
        }
        delete view;
    }
    // A press that leaves the banner before the release opens nothing.
    bundle.writeConfiguration(bannersDocument(
        R"({"image": "HouseBanner_Tip1.png", "width": 320, "height": 50, "link": "https://example.org/"})"));
    RequiredDelegate delegate(log);
    AdMediationView* view = start(delegate);
    ASSERT_TRUE(test_support::runUntil([&] { return view->currentBanner() != nullptr; }));
    const std::size_t before = catcher.opened().size();
    // The release at y 300 is 100 points above the view's top.
    test_support::drag(screen.get(), {100, 420}, {100, 300});
    EXPECT_EQ(catcher.opened().size(), before);
}

// Checks the command line option by itself, without the fixture or a view. A refused value must
// also leave the address empty, so that nothing of it is used later.
TEST(AdConfigurationOption, TakesOnlyAWebAddress) {
    struct Case {
        QString value;
        bool ok;
    };
    for (const Case& c :
         {Case{"http://127.0.0.1:8080/ads.json", true},
          Case{"https://ads.example.org/config", true}, Case{"file:///etc/passwd", false},
          Case{"ftp://example.org/", false}, Case{"not a url", false}, Case{"http://", false}}) {
        Configuration configuration;
        const auto result = Configuration::parse(
            {QStringLiteral("battery-estimator"), QStringLiteral("--ad-config"), c.value},
            configuration, ApplicationDescriptor{});
        EXPECT_EQ(result.ok, c.ok) << c.value.toStdString();
        EXPECT_EQ(configuration.adConfigurationUrl, c.ok ? c.value : QString())
            << c.value.toStdString();
    }
    Configuration configuration;
    // Leaving the option out is no error.
    EXPECT_TRUE(Configuration::parse({QStringLiteral("battery-estimator")}, configuration, {}).ok);
    EXPECT_TRUE(configuration.adConfigurationUrl.isEmpty());  // the bundle's document
}

}  // namespace
