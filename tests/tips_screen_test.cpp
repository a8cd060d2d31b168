// The tips screen: a popover at the tips button on tablets, a modal navigation screen on phones,
// its banner strip, and what each opening leaves behind once closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>

#include "platform/Label.h"
#include "support/PageGrab.h"
#include "support/TipsFixture.h"

using platform::Rect;
using platform::UserInterfaceIdiom;

namespace {

using TipsScreen = test_support::TipsFixture;

// Zeroes every pixel of `hole`, so that two window images can be compared on what lies outside it.
// QImage equality also needs equal formats, hence the fixed RGB32. `hole` has to lie within the
// image, because setPixel takes only coordinates inside it.
QImage grabOutside(QWidget* window, QRect hole) {
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // QRect's bottom() and right() name the last row and column inside the rectangle, so the loops
    // include them: top 10 with height 5 ends at 14.
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x) image.setPixel(x, y, 0);
    return image;
}

TEST_F(TipsScreen, TabletPopoverHoldsTheScreenAtTheButtonAndLeavesTheMainScreenAsItWas) {
    launch(UserInterfaceIdiom::Pad);
    const Rect button = mainScreen()->tipsButton()->frame();
    // Taken before the tap and in the same format as grabOutside returns, so that it can serve as
    // the reference at the end of the test.
    const QImage before = window()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    tapTips();

    ASSERT_EQ(popovers().size(), 1);
    platform::PopoverController* popover = popovers().front();
    EXPECT_TRUE(popover->isPopoverVisible());
    auto* tips = qobject_cast<ThemeSelect*>(popover->contentViewController());
    ASSERT_NE(tips, nullptr);  // the screen itself, with no navigation controller around it
    EXPECT_EQ(tips->navigationController(), nullptr);
    EXPECT_EQ(mainNavigation()->modalViewController(), nullptr);
    EXPECT_EQ(popover->popoverContentSize(), (platform::Size{320, 430}));
    EXPECT_EQ(tips->view()->frame().size(), (platform::Size{320, 430}));

    // Anchored on the button's frame, the arrow on top pointing up at it, inside the window.
    EXPECT_EQ(popover->anchorInWindow(), button);
    EXPECT_EQ(popover->popoverArrowDirection(), platform::PopoverArrowDirectionUp);
    const Rect panel = popover->panel()->frame();
    // The panel's top edge touches the button's bottom edge, with no gap and no overlap.
    EXPECT_FLOAT_EQ(panel.y, button.y + button.height);
    EXPECT_GE(panel.x, 0.0f);
    EXPECT_LE(panel.x + panel.width, 768.0f);
    EXPECT_LE(panel.y + panel.height, 1024.0f);
    // Together with the next check, this requires the button's middle to lie within the panel's
    // width. It does not require the panel to be centred there, only to stay inside the window as
    // checked above.
    EXPECT_LE(panel.x, button.x + button.width / 2);
    EXPECT_GE(panel.x + panel.width, button.x + button.width / 2);
    const QRect drawn = popover->panel()->geometry();
    EXPECT_TRUE(popover->panel()->isVisible());
    EXPECT_TRUE(window()->grab().toImage().rect().contains(drawn));

    // Underneath, the main screen is as it was.
    EXPECT_EQ(window()->rootViewController(), mainNavigation());
    EXPECT_EQ(mainScreen()->view()->frame(), (Rect{0, 0, 768, 1024}));
    // The same area is zeroed in the earlier image, so equality means that the popover changed no
    // pixel outside its panel.
    EXPECT_EQ(grabOutside(window(), drawn), [&] {
        QImage b = before;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x) b.setPixel(x, y, 0);
        return b;
    }());
}

TEST_F(TipsScreen, TapOutsideThePopoverClosesItAndReachesNothingBelow) {
    launch(UserInterfaceIdiom::Pad);
    tapTips();
    ThemeSelect* tips = shownTips();
    ASSERT_NE(tips, nullptr);
    // The opening holds QPointers, which turn null when their objects are destroyed, so it has to
    // be filled while the screen is still up. The allAlive check keeps allGone from passing later
    // on pointers that were null from the start.
    const Opening opening = watch(tips);
    ASSERT_TRUE(opening.allAlive());
    // Drops the animations of the launch, so that a "Battery" block found below can only come from
    // a tap on the reset button.
    platform::Animator::shared().clearHistory();

    // The reset button lies outside the panel: the tap must not reach it.
    QPointer<platform::Button> reset =
        mainScreen()->view()->findChild<platform::Button*>(QStringLiteral("resetButton"));
    ASSERT_NE(reset, nullptr);
    // If the panel covered the button, the tap would land inside the popover and the test would
    // prove nothing about taps outside it.
    ASSERT_FALSE(popovers().front()->panel()->geometry().contains(centreInWindow(reset)));
    tap(centreInWindow(reset));

    EXPECT_EQ(shownTips(), nullptr);
    for (const auto& block : platform::Animator::shared().history())
        EXPECT_NE(block.name, "Battery");  // reset: never ran
    // The popover stops being the shown one during the tap, but its objects may still wait for a
    // deferred delete. Sending those events first makes the check on allGone meaningful.
    flushDeletes();
    EXPECT_TRUE(opening.allGone());
    EXPECT_TRUE(popovers().isEmpty());

    // The next tap reaches the main screen again.
    tap(centreInWindow(reset));
    // This also shows that the earlier loop looked for the right thing: the same tap does run a
    // "Battery" block once no popover is in the way.
    ASSERT_FALSE(platform::Animator::shared().history().empty());
    EXPECT_EQ(platform::Animator::shared().history().back().name, "Battery");
}

TEST_F(TipsScreen, TapInsideThePopoverKeepsItOpen) {
    launch(UserInterfaceIdiom::Pad);
    tapTips();
    ASSERT_NE(shownTips(), nullptr);
    const QRect panel = popovers().front()->panel()->geometry();
    // No deletes are flushed after these taps and none are needed: shownTips looks for a visible
    // popover, so one that had closed would already give null.
    tap(panel.center());
    tap(QPoint(panel.center().x(), panel.top() + 3));  // the frame around the content
    EXPECT_NE(shownTips(), nullptr);
}

TEST_F(TipsScreen, EscapeAndDoneCloseThePopover) {
    // Each round launches the application afresh, because the first way of closing uses up the
    // opening that the second one needs.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "done");
        launch(UserInterfaceIdiom::Pad);
        // Qt hands key events to the focus widget of the active window, so the Escape key needs
        // the activation to be complete before it is sent.
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        tapTips();
        ThemeSelect* tips = shownTips();
        ASSERT_NE(tips, nullptr);
        const Opening opening = watch(tips);
        if (escape) {
            QTest::keyClick(window()->windowHandle(), Qt::Key_Escape);
        } else {
            // The popover's screen has no navigation controller and so no bar to tap, which is why
            // done() is called directly.
            tips->done();
        }
        EXPECT_EQ(shownTips(), nullptr);
        flushDeletes();
        EXPECT_TRUE(opening.allGone());
        // Destroys this round's application before the next launch. GoogleTest calls TearDown once
        // more after the test body, which works because resetting the empty delegate does nothing.
        TearDown();
    }
}

TEST_F(TipsScreen, PhoneScreenSlidesUpInANavigationControllerWithItsBar) {
    launch(UserInterfaceIdiom::Phone);
    // With the launch's animations dropped, the last block in the history below belongs to this
    // tap.
    platform::Animator::shared().clearHistory();
    tapTips();

    // The modal screen hangs on the main navigation controller, not on the main screen that holds
    // the button.
    auto* modal =
        qobject_cast<platform::NavigationController*>(mainNavigation()->modalViewController());
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->presentingViewController(), mainNavigation());
    auto* tips = qobject_cast<ThemeSelect*>(modal->topViewController());
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->navigationController(), modal);
    EXPECT_FALSE(modal->isNavigationBarHidden());
    EXPECT_TRUE(popovers().isEmpty());

    // Animated: it starts below the window and slides up over it.
    ASSERT_FALSE(platform::Animator::shared().history().empty());
    const platform::CommittedAnimation& slide = platform::Animator::shared().history().back();
    EXPECT_DOUBLE_EQ(slide.duration, platform::ViewController::modalTransitionDuration);
    // The manual clock has not moved since the tap, so the presentation frame is still the slide's
    // start: y = 480 in a window 480 high, just below its lower edge.
    EXPECT_EQ(modal->view()->presentationFrame(), (Rect{0, 480, 320, 480}));
    finishAnimations();
    EXPECT_EQ(modal->view()->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(modal->view()->geometry(), QRect(0, 0, 320, 480));
    // The modal view is a direct child of the window, not of the main navigation controller's
    // view.
    EXPECT_EQ(modal->view()->superview(), window());

    // The bar: the title and a Done button on its left.
    platform::View* bar = modal->navigationBar();
    EXPECT_TRUE(bar->isVisible());
    QStringList texts;
    for (auto* label : bar->findChildren<platform::Label*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("dOR Ezedaro Dare")));
    EXPECT_EQ(tips->title(), "dOR Ezedaro Dare");
    platform::BarButtonItem* done = tips->navigationItem().leftBarButtonItem.data();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title(), "Done");

    // The screen's layout: the page, and the strip over its lowest 5 points.
    EXPECT_EQ(tips->view()->frame(), (Rect{0, 44, 320, 436}));
    platform::WebView* page = webViewOf(tips);
    ASSERT_NE(page, nullptr);
    // The page ends at 388 and the strip starts at 383, hence the overlap of 5. The strip's 53
    // points then reach 383 + 53 = 436, the bottom of the view.
    EXPECT_EQ(page->frame(), (Rect{0, 0, 320, 388}));
    EXPECT_EQ(page->autoresizingMask(), platform::AutoresizingNone);
    EXPECT_TRUE(page->url().isLocalFile());
    EXPECT_TRUE(page->url().path().endsWith(QStringLiteral("/Battery.html")));
    AdViewController* host = tips->bannerHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->frame(), (Rect{0, 383, 320, 53}));
    EXPECT_EQ(host->autoresizingMask(), 5u);
    EXPECT_EQ(host->rootViewController(), tips);
    EXPECT_EQ(host->delegate(), static_cast<AdViewControllerDelegate*>(tips));
    EXPECT_NE(host->mediationView(), nullptr);
    // Subviews are listed from back to front. The order matters here because the two views
    // overlap: reversed, the page would cover the top of the strip.
    const std::vector<platform::View*> layers = tips->view()->subviews();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0], page);
    EXPECT_EQ(layers[1], host);  // above the page
}

TEST_F(TipsScreen, DoneSlidesThePhoneScreenDownAndFreesEverything) {
    launch(UserInterfaceIdiom::Phone);
    tapTips();
    finishAnimations();
    ThemeSelect* tips = shownTips();
    ASSERT_NE(tips, nullptr);
    // The first banner arrives on its own time and starts an animation. Waiting for it and
    // finishing that animation keeps it out of the history checked after the tap on Done.
    waitForTipsBanner(tips);
    finishAnimations();
    const Opening opening = watch(tips);
    ASSERT_TRUE(opening.allAlive());
    // A plain pointer is enough here, as it is last used before finishAnimations and flushDeletes
    // let the container go.
    auto* modal = tips->navigationController();
    platform::Animator::shared().clearHistory();

    // The Done button sits on the bar's left.
    tap(QPoint(30, 22));

    ASSERT_FALSE(platform::Animator::shared().history().empty());
    EXPECT_DOUBLE_EQ(platform::Animator::shared().history().back().duration,
                     platform::ViewController::modalTransitionDuration);
    EXPECT_EQ(mainNavigation()->modalViewController(), nullptr);
    // The model frame jumps to its target as soon as the slide is committed, while
    // presentationFrame follows the clock. That is why this already reads 480 although the view is
    // still on screen.
    EXPECT_EQ(modal->view()->frame(), (Rect{0, 480, 320, 480}));
    EXPECT_EQ(modal->view()->superview(), window());  // still sliding out
    // Halfway through, the drawn position has to lie strictly between the two ends, whatever curve
    // the slide follows.
    clock->advance(platform::ViewController::modalTransitionDuration / 2);
    platform::Animator::shared().tick();
    EXPECT_GT(modal->view()->presentationFrame().y, 0.0f);
    EXPECT_LT(modal->view()->presentationFrame().y, 480.0f);
    // The slide has to end before its container can go, and flushDeletes then carries out the
    // deletions that were only posted.
    finishAnimations();
    flushDeletes();
    EXPECT_TRUE(opening.allGone());
    EXPECT_EQ(shownTips(), nullptr);
}

TEST_F(TipsScreen, ThePageIsRenderedWithItsText) {
    for (const UserInterfaceIdiom idiom : {UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad}) {
        SCOPED_TRACE(idiom == UserInterfaceIdiom::Pad ? "pad" : "phone");
        launch(idiom);
        tapTips();
        finishAnimations();
        ThemeSelect* tips = shownTips();
        ASSERT_NE(tips, nullptr);
        platform::WebView* page = webViewOf(tips);
        // A spy records only what is emitted after it is connected, so it is set up before the
        // event loop is left to run for the load.
        QSignalSpy finished(page, &platform::WebView::loadFinished);
        ASSERT_TRUE(finished.wait(30000));
        // The first front() picks the first emission and the second its first argument, the flag
        // that tells whether the load succeeded.
        EXPECT_TRUE(finished.front().front().toBool());
        // The heading and the text are drawn in dark ink on the light page.
        QImage shot;
        // A finished load does not mean that the page has been painted, so grabs are repeated
        // until enough dark pixels show. `shot` keeps the last grab for the comparisons below.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                shot = test_support::settledGrab(page);
                return test_support::darkPixels(shot) > 2000;
            },
            20000));
        EXPECT_EQ(shot.size(), QSize(320, 388));
        // And it shows in the window, where the page sits.
        const QImage inWindow = window()->grab().toImage();
        const QPoint origin = page->mapTo(window(), QPoint(0, 0));
        // Only the top 300 of the page's 388 rows are compared: the banner strip covers the page
        // from 383 down and would differ from the page's own grab.
        EXPECT_EQ(
            inWindow.copy(QRect(origin, QSize(320, 300))).convertToFormat(QImage::Format_RGB32),
            shot.copy(0, 0, 320, 300).convertToFormat(QImage::Format_RGB32));
        TearDown();
    }
}

TEST_F(TipsScreen, ADeviceWithoutAnIdiomAnswerTakesThePhonePath) {
    // An empty optional compares unequal to Pad, so launch also gives this device the phone's 320
    // by 480 screen.
    launch(std::nullopt);
    tapTips();
    EXPECT_TRUE(popovers().isEmpty());
    EXPECT_NE(
        qobject_cast<platform::NavigationController*>(mainNavigation()->modalViewController()),
        nullptr);
}

TEST_F(TipsScreen, BannerReportsSizeTheHostAndCentreIt) {
    launch(UserInterfaceIdiom::Phone);
    tapTips();
    finishAnimations();
    ThemeSelect* tips = shownTips();
    ASSERT_NE(tips, nullptr);
    AdViewController* host = tips->bannerHost();
    ASSERT_EQ(tips->view()->bounds().width, 320.0f);
    // The expected x is (320 - banner width) / 2: a width of 300 gives 10, and 728 gives -204, so
    // the wide banner sticks out equally on both sides.
    const struct {
        platform::Size banner;
        Rect host;
    } cases[] = {
        {{320, 50}, {0, 383, 320, 50}},
        {{300, 50}, {10, 383, 300, 50}},
        {{728, 90}, {-204, 383, 728, 90}},  // no bound: wider than the view
        {{320, 90}, {0, 383, 320, 90}},     // reaches from 383 to 473: y never moves
    };
    // Starts from an empty history, so that the check after the loop catches any animation that a
    // banner report commits.
    platform::Animator::shared().clearHistory();
    for (const auto& c : cases) {
        tips->adViewControllerDidReceiveAd(c.banner);
        EXPECT_EQ(host->frame(), c.host);
        EXPECT_EQ(host->presentationFrame(), c.host);  // at once, not animated
    }
    EXPECT_TRUE(platform::Animator::shared().history().empty());
}

// Needs no launch: the answer is asked of a screen that was constructed on its own, outside any
// window.
TEST(TipsScreenRotation, PortraitOnly) {
    ThemeSelect tips(QStringLiteral("ThemeSelect"));
    EXPECT_TRUE(
        tips.shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientationPortrait));
    for (const int refused : {2, 3, 4})
        EXPECT_FALSE(tips.shouldAutorotateToInterfaceOrientation(refused)) << refused;
}

TEST_F(TipsScreen, TwoOpeningsMakeTwoScreensTwoContainersAndTwoHosts) {
    for (const UserInterfaceIdiom idiom : {UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad}) {
        SCOPED_TRACE(idiom == UserInterfaceIdiom::Pad ? "pad" : "phone");
        launch(idiom);
        tapTips();
        finishAnimations();
        ASSERT_NE(shownTips(), nullptr);
        const Opening first = watch(shownTips());
        if (idiom == UserInterfaceIdiom::Pad) {
            // A point near the bottom left of the 768 by 1024 window, meant to fall outside the
            // popover. On the phone the screen covers the window, so the tap goes to the Done
            // button in the bar instead.
            tap(QPoint(20, 1000));
        } else {
            tap(QPoint(30, 22));
        }
        finishAnimations();
        // The second opening is made before deletions are flushed, so closing the first one must
        // not depend on its objects being gone, nor may their later deletion touch the new ones.
        tapTips();
        finishAnimations();
        ASSERT_NE(shownTips(), nullptr);
        const Opening second = watch(shownTips());
        ASSERT_TRUE(second.allAlive());
        // If the first screen has already been destroyed, its QPointer is null and still differs
        // from the live second one, so these checks hold either way.
        EXPECT_NE(first.screen, second.screen);
        EXPECT_NE(first.container, second.container);
        EXPECT_NE(first.bannerHost, second.bannerHost);
        flushDeletes();
        EXPECT_TRUE(first.allGone());
        EXPECT_TRUE(second.allAlive());
        TearDown();
    }
}

TEST_F(TipsScreen, HundredOpeningsLeaveNothingBehind) {
    for (const UserInterfaceIdiom idiom : {UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad}) {
        SCOPED_TRACE(idiom == UserInterfaceIdiom::Pad ? "pad" : "phone");
        launch(idiom);
        // Widgets below the window are counted twice, which does no harm because only equality
        // with the baseline matters. The second term also catches widgets left outside the
        // window's tree.
        const auto liveObjects = [this] {
            return window()->findChildren<QObject*>().size() + QApplication::allWidgets().size();
        };
        // Returns a bool because GoogleTest's ASSERT macros work only in functions returning void;
        // the caller asserts on the result and stops at the first opening that fails.
        const auto cycle = [&] {
            tapTips();
            finishAnimations();
            ThemeSelect* tips = shownTips();
            if (tips == nullptr) return false;
            const Opening opening = watch(tips);
            tips->done();
            finishAnimations();
            flushDeletes();
            return opening.allGone();
        };
        ASSERT_TRUE(cycle());  // the first opening may load what stays for the process
        const auto baseline = liveObjects();
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(cycle()) << "opening " << i;
        // allGone covers only the five objects that an opening watches. An unchanged total also
        // rules out any other widget or window descendant piling up over the hundred cycles.
        EXPECT_EQ(liveObjects(), baseline);
        TearDown();
    }
}

}  // namespace
