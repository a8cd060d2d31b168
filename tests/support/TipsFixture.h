#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>

#include "AppDelegate.h"
#include "Common/AdViewController.h"
#include "ThemeSelect.h"
#include "ViewController.h"
#include "platform/AdMediationView.h"
#include "platform/Animator.h"
#include "platform/BarButtonItem.h"
#include "platform/Button.h"
#include "platform/Device.h"
#include "platform/NavigationController.h"
#include "platform/PopoverController.h"
#include "platform/Screen.h"
#include "platform/WebView.h"
#include "platform/Window.h"
#include "support/FakeBatteryBackend.h"
#include "support/WindowInput.h"

namespace test_support {

// The application launched as usual in a real window on the offscreen platform, on an idiom the
// test picks, with an animation clock the test drives.
class TipsFixture : public ::testing::Test {
protected:
    void launch(std::optional<platform::UserInterfaceIdiom> idiom) {
        const bool pad = idiom == platform::UserInterfaceIdiom::Pad;
        platform::Screen::setMainScreenBounds(pad ? platform::Rect{0, 0, 768, 1024}
                                                  : platform::Rect{0, 0, 320, 480});
        auto& device = platform::Device::currentDevice();
        device.setUserInterfaceIdiom(idiom);
        auto fake = std::make_unique<FakeBatteryBackend>();
        fake->setLevel(0.5f);
        device.setBatteryBackend(std::move(fake));
        clock = std::make_shared<platform::ManualClock>();
        platform::Animator::shared().setClock(clock);
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(nullptr, {}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        // The main screen's own banner strip settles first: its first banner slides in.
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return adView && adView->mediationView() &&
                       adView->mediationView()->currentBanner();
            },
            10000));
        finishAnimations();
    }

    void TearDown() override {
        delegate.reset();
        flushDeletes();
        platform::Animator::shared().tick();
        platform::Animator::shared().setClock(nullptr);
        auto& device = platform::Device::currentDevice();
        device.setUserInterfaceIdiom(platform::UserInterfaceIdiom::Phone);
        device.setBatteryMonitoringEnabled(false);
    }

    platform::Window* window() const { return delegate->window(); }
    ViewController* mainScreen() const { return delegate->viewController(); }
    platform::NavigationController* mainNavigation() const { return delegate->navController(); }

    QPoint centreInWindow(const platform::View* view) const {
        return view->mapTo(window(), view->rect().center());
    }
    // A click through the window, at a point in the window's coordinates.
    void tap(QPoint at) { click(window(), at); }
    void tapTips() { tap(centreInWindow(mainScreen()->tipsButton())); }

    // The tips screen's own banner strip settles: its first banner slides in.
    static void waitForTipsBanner(ThemeSelect* tips) {
        ASSERT_TRUE(QTest::qWaitFor(
            [tips] {
                return tips->bannerHost() && tips->bannerHost()->mediationView() &&
                       tips->bannerHost()->mediationView()->currentBanner();
            },
            10000));
    }

    void finishAnimations() {
        clock->advance(10.0);
        platform::Animator::shared().tick();
        QCoreApplication::processEvents();  // completions of blocks that moved nothing
    }
    static void flushDeletes() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The popovers presented from the main screen and still alive.
    QList<platform::PopoverController*> popovers() const {
        return mainScreen()->view()->findChildren<platform::PopoverController*>();
    }
    // The tips screen shown now, in a popover or in the modal navigation controller.
    ThemeSelect* shownTips() const {
        if (auto* modal = qobject_cast<platform::NavigationController*>(
                mainNavigation()->modalViewController()))
            return qobject_cast<ThemeSelect*>(modal->topViewController());
        const auto shown = popovers();
        for (platform::PopoverController* p : shown)
            if (p->isPopoverVisible())
                return qobject_cast<ThemeSelect*>(p->contentViewController());
        return nullptr;
    }
    static platform::WebView* webViewOf(ThemeSelect* tips) {
        return tips->view()->findChild<platform::WebView*>();
    }

    // Everything one opening made, watched for its end.
    struct Opening {
        QPointer<QObject> screen, container, webView, doneButton, bannerHost;
        bool allGone() const {
            return screen.isNull() && container.isNull() && webView.isNull() &&
                   doneButton.isNull() && bannerHost.isNull();
        }
        bool allAlive() const {
            return !screen.isNull() && !container.isNull() && !webView.isNull() &&
                   !doneButton.isNull() && !bannerHost.isNull();
        }
    };
    Opening watch(ThemeSelect* tips) const {
        Opening o;
        o.screen = tips;
        o.container = tips->popoverController() != nullptr
                          ? static_cast<QObject*>(tips->popoverController())
                          : static_cast<QObject*>(tips->navigationController());
        o.webView = webViewOf(tips);
        o.doneButton = tips->navigationItem().leftBarButtonItem.data();
        o.bannerHost = tips->bannerHost();
        return o;
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<AppDelegate> delegate;
};

}  // namespace test_support
