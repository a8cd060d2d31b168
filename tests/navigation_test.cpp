#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "platform/BarButtonItem.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "support/WindowInput.h"

using namespace platform;
using namespace test_support;

namespace {

// A screen controller that records its appearance and the touches that reach it.
class RecordingController : public ViewController {
public:
    std::vector<std::string> log;
    View* touchView = nullptr;

    void viewWillAppear(bool) override { log.push_back("willAppear"); }
    void viewDidAppear(bool) override { log.push_back("didAppear"); }
    void touchesMoved(const TouchSet& touches, const Event*) override {
        log.push_back("moved");
        touchView = touches.anyObject()->view();
    }
    void touchesEnded(const TouchSet&, const Event*) override { log.push_back("ended"); }
};

// A bar colour pixel anywhere in the top 44 rows means the bar was drawn.
bool topStripShowsBar(const QImage& image, QColor barColour) {
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixelColor(x, y) == barColour) return true;
    return false;
}

TEST(Navigation, HiddenBarIsNeverShownAndTheScreenFillsTheWindow) {
    RecordingController rootController;  // the navigation controller holds, not owns, it
    auto* root = &rootController;
    NavigationController navigation(root);
    navigation.setNavigationBarHidden(true);
    Window window({0, 0, 320, 480});
    window.setRootViewController(&navigation);
    ASSERT_NE(navigation.navigationBar(), nullptr);
    EXPECT_TRUE(navigation.navigationBar()->isHidden());  // before the first frame
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_FALSE(navigation.navigationBar()->isVisible());
    EXPECT_EQ(root->navigationController(), &navigation);
    EXPECT_EQ(navigation.topViewController(), root);
    EXPECT_EQ(navigation.view()->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(root->log, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_FALSE(topStripShowsBar(window.grab().toImage(), QColor(0x6d, 0x84, 0xa2)));
}

TEST(Navigation, ShownBarCarriesTheTitleAndTheLeftButtonAboveTheContent) {
    RecordingController rootController;  // the navigation controller holds, not owns, it
    auto* root = &rootController;
    root->setTitle(QStringLiteral("Tips"));
    int taps = 0;
    root->navigationItem().leftBarButtonItem = new BarButtonItem(
        BarButtonItem::SystemItem::Done, [&taps] { ++taps; }, root);
    NavigationController navigation(root);
    Window window({0, 0, 320, 480});
    window.setRootViewController(&navigation);
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    View* bar = navigation.navigationBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->frame(), (Rect{0, 0, 320, NavigationController::barHeight}));
    EXPECT_EQ(root->view()->frame(), (Rect{0, 44, 320, 436}));
    const auto labels = bar->findChildren<Label*>();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front()->text(), "Tips");
    EXPECT_TRUE(topStripShowsBar(window.grab().toImage(), QColor(0x6d, 0x84, 0xa2)));

    drag(&window, {20, 22}, {22, 22});  // on the button at the bar's left end
    EXPECT_EQ(taps, 1);
    drag(&window, {20, 22}, {200, 300});  // released outside it: no tap
    EXPECT_EQ(taps, 1);

    navigation.setNavigationBarHidden(true);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 320, 480}));
}

// Touches no view handles go from the view to the controller whose view it is, then on.
TEST(Navigation, UnhandledTouchesReachTheScreensController) {
    RecordingController rootController;  // the navigation controller holds, not owns, it
    auto* root = &rootController;
    NavigationController navigation(root);
    navigation.setNavigationBarHidden(true);
    Window window({0, 0, 320, 480});
    window.setRootViewController(&navigation);
    auto* label = new View({50, 100, 200, 40}, root->view());
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    root->log.clear();

    EXPECT_EQ(label->nextResponder(), root->view());
    EXPECT_EQ(root->view()->nextResponder(), root);
    EXPECT_EQ(root->nextResponder(), navigation.view());
    EXPECT_EQ(navigation.view()->nextResponder(), &navigation);
    EXPECT_EQ(navigation.nextResponder(), &window);
    EXPECT_EQ(window.nextResponder(), nullptr);

    drag(&window, {60, 110}, {300, 10});
    EXPECT_EQ(root->log, (std::vector<std::string>{"moved", "ended"}));
    EXPECT_EQ(root->touchView, label);
}

TEST(WindowTest, ScreenSizedTitledResizableAndReportsMinimising) {
    Window window({0, 0, 768, 1024});
    EXPECT_EQ(window.windowTitle(), "Battery Estimator");
    EXPECT_EQ(window.size(), QSize(768, 1024));        // at scale 1, the screen's own size
    EXPECT_EQ(window.minimumSize(), QSize(192, 256));  // a quarter of it, at the least
    EXPECT_GT(window.maximumSize().width(), 768);      // the user may make it larger
    EXPECT_GT(window.maximumSize().height(), 1024);
    QSignalSpy spy(&window, &Window::minimizedChanged);
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    window.showNormal();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

}  // namespace
