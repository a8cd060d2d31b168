// Start-up: the window, the main screen from its idiom's interface file, the hidden bar.
#include <gtest/gtest.h>

#include <QTest>

#include "AppDelegate.h"
#include "ViewController.h"
#include "platform/Device.h"
#include "platform/NavigationController.h"
#include "platform/Screen.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "support/FakeBatteryBackend.h"

using namespace test_support;

namespace {

using platform::Rect;
using platform::UserInterfaceIdiom;

// Screen bounds and the current device are shared by the whole process, so each launch sets them
// first and TearDown puts the phone idiom back.
class AppDelegateTest : public ::testing::Test {
protected:
    // Everything the start-up may read is in place before the delegate is made. The fixed level of
    // 0.5 keeps the result independent of the machine's own battery. An empty idiom stands for a
    // device that gives no answer, and the launch then falls back to the phone's screen.
    void launchOn(std::optional<UserInterfaceIdiom> idiom, const Rect& screen,
                  const QVariantMap& options = {}) {
        platform::Screen::setMainScreenBounds(screen);
        auto& device = platform::Device::currentDevice();
        device.setUserInterfaceIdiom(idiom);
        auto fake = std::make_unique<FakeBatteryBackend>();
        fake->setLevel(0.5f);
        device.setBatteryBackend(std::move(fake));
        delegate = std::make_unique<AppDelegate>();
        EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(nullptr, options));
    }
    // The delegate goes first, so its window and controllers are gone before the shared device
    // changes.
    void TearDown() override {
        delegate.reset();
        platform::Device::currentDevice().setUserInterfaceIdiom(UserInterfaceIdiom::Phone);
        platform::Device::currentDevice().setBatteryMonitoringEnabled(false);
    }

    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, LaunchBuildsTheScreenOfTheIdiom) {
    const struct {
        std::optional<UserInterfaceIdiom> idiom;
        Rect screen;
        const char* nib;
    } cases[] = {
        {UserInterfaceIdiom::Phone, {0, 0, 320, 480}, "ViewController_iPhone"},
        {UserInterfaceIdiom::Pad, {0, 0, 768, 1024}, "ViewController_iPad"},
        {std::nullopt, {0, 0, 320, 480}, "ViewController_iPhone"},  // no idiom answer
    };
    for (const auto& c : cases) {
        launchOn(c.idiom, c.screen);
        SCOPED_TRACE(c.nib);
        platform::Window* window = delegate->window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->frame(), c.screen);
        // The widget's size in pixels must equal the frame, so the window is shown at a scale of 1
        // here.
        EXPECT_EQ(window->size(),
                  QSize(static_cast<int>(c.screen.width), static_cast<int>(c.screen.height)));
        EXPECT_EQ(delegate->viewController()->nibName(), QString::fromLatin1(c.nib));
        EXPECT_EQ(window->rootViewController(), delegate->navController());
        EXPECT_EQ(delegate->navController()->topViewController(), delegate->viewController());
        EXPECT_TRUE(delegate->navController()->isNavigationBarHidden());
        EXPECT_TRUE(window->isVisible());
        // Called by hand so the old window is gone before the next launch; the assignment in
        // launchOn() alone would build the new delegate while the old one still lives. The
        // framework calls this once more at the end and finds the pointer empty.
        TearDown();
    }
}

TEST_F(AppDelegateTest, NoNavigationBarIsEverDrawn) {
    launchOn(UserInterfaceIdiom::Phone, {0, 0, 320, 480});
    platform::View* bar = delegate->navController()->navigationBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    // Showing a parent also shows children that were not hidden explicitly, so the bar is checked
    // again once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
    EXPECT_FALSE(bar->isVisible());
    // The main screen fills the window from its top edge.
    EXPECT_EQ(delegate->viewController()->view()->mapTo(delegate->window(), QPoint(0, 0)),
              QPoint(0, 0));
}

TEST_F(AppDelegateTest, LaunchOptionsAndLifeCycleChangeNothing) {
    launchOn(UserInterfaceIdiom::Phone, {0, 0, 320, 480},
             {{QStringLiteral("url"), QStringLiteral("battery://open")}});
    platform::Window* window = delegate->window();
    ViewController* controller = delegate->viewController();
    platform::NavigationController* nav = delegate->navController();
    // Taken before the callbacks, so the comparison at the end would notice a changed or rebuilt
    // text.
    const QStringList lines = controller->deviceLines();

    // The callbacks are called directly and with a null application, in the order of a trip to the
    // background and back that ends in termination. The pointers compared afterwards show that
    // nothing was built anew.
    delegate->applicationWillResignActive(nullptr);
    delegate->applicationDidEnterBackground(nullptr);
    delegate->applicationWillEnterForeground(nullptr);
    delegate->applicationDidBecomeActive(nullptr);
    delegate->applicationWillTerminate(nullptr);

    EXPECT_EQ(delegate->window(), window);
    EXPECT_EQ(delegate->viewController(), controller);
    EXPECT_EQ(delegate->navController(), nav);
    EXPECT_EQ(controller->deviceLines(), lines);
}

}  // namespace
