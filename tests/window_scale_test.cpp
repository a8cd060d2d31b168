// A window that shows its screen at a scale: real pointer events through the window's QWindow
// reach the view under them at the right point, and the drawn screen is the same screen, scaled.
#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <optional>
#include <vector>

#include "platform/Configuration.h"
#include "platform/Label.h"
#include "platform/Window.h"
#include "support/MainScreenFixture.h"
#include "support/WindowInput.h"

using namespace platform;

using test_support::MainScreenFixture;

namespace {

// Records where its touches began and ended, in its own points.
class TouchRecorder : public View {
public:
    using View::View;
    void touchesBegan(const TouchSet& touches, const Event*) override {
        began = touches.anyObject()->locationInView(this);
        beganOn = touches.anyObject()->view();
    }
    void touchesEnded(const TouchSet& touches, const Event*) override {
        ended = touches.anyObject()->locationInView(this);
    }
    std::optional<Point> began;
    std::optional<Point> ended;
    View* beganOn = nullptr;
};

// A phone screen with a target well inside it and a background that records nothing.
struct ScaledScreen {
    explicit ScaledScreen(qreal scale) : window(Rect{0, 0, 320, 480}) {
        auto* content = new View(Rect{0, 0, 320, 480});
        content->setBackgroundColor(Color(QColor(20, 30, 40)));
        window.addSubview(content);
        target = new TouchRecorder(Rect{100, 200, 60, 40});
        target->setBackgroundColor(Color(QColor(250, 10, 10)));
        content->addSubview(target);
        window.setScale(scale);
        window.show();
    }
    // Where a point of the screen lies in the window.
    QPoint inWindow(Point p) const {
        return window.screenTransform().map(QPointF(p.x, p.y)).toPoint();
    }
    Window window;
    TouchRecorder* target = nullptr;
};

TEST(WindowScale, ARealClickBelowScaleOneReachesTheViewAtItsPoint) {
    for (const qreal scale : {0.5, 0.75, 1.0, 1.5}) {
        SCOPED_TRACE(scale);
        ScaledScreen screen(scale);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.window));
        EXPECT_EQ(screen.window.size(),
                  QSize(static_cast<int>(320 * scale), static_cast<int>(480 * scale)));
        QWindow* handle = screen.window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, screen.inWindow({130, 220}));
        // Moved off the view and released there: the view that took the press keeps the touch.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, screen.inWindow({40, 440}));
        ASSERT_TRUE(screen.target->began.has_value());
        EXPECT_EQ(screen.target->beganOn, screen.target);
        const float tolerance = static_cast<float>(1.0 / scale);
        EXPECT_NEAR(screen.target->began->x, 30.0f, tolerance);
        EXPECT_NEAR(screen.target->began->y, 20.0f, tolerance);
        ASSERT_TRUE(screen.target->ended.has_value());
        EXPECT_NEAR(screen.target->ended->x, -60.0f, tolerance);
        EXPECT_NEAR(screen.target->ended->y, 240.0f, tolerance);
        // Hit testing stays in points.
        EXPECT_EQ(screen.window.hitTest({130, 220}), screen.target);
    }
}

TEST(WindowScale, TheScreenIsDrawnWholeAtTheScale) {
    ScaledScreen screen(0.5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.window));
    const QImage drawn = screen.window.grab().toImage();
    EXPECT_EQ(drawn.size(), QSize(160, 240));
    EXPECT_EQ(drawn.pixelColor(65, 110), QColor(250, 10, 10));  // the target, at half its point
    EXPECT_EQ(drawn.pixelColor(20, 20), QColor(20, 30, 40));
    EXPECT_EQ(drawn.pixelColor(159, 239), QColor(20, 30, 40));  // the screen's far corner
}

// Notes the wheel events that reach a widget, where they arrive.
class WheelSpy : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Wheel)
            at.push_back(static_cast<QWheelEvent*>(event)->position());
        return false;
    }
    std::vector<QPointF> at;
};

TEST(WindowScale, TheMouseWheelReachesTheViewUnderItInPoints) {
    ScaledScreen screen(0.5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.window));
    WheelSpy spy;
    screen.target->installEventFilter(&spy);
    QWindow* handle = screen.window.windowHandle();
    const QPointF over = QPointF(screen.inWindow({120, 230}));
    QWheelEvent wheel(over, handle->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(handle, &wheel);
    ASSERT_EQ(spy.at.size(), 1u);
    EXPECT_NEAR(spy.at[0].x(), 20.0, 2.0);
    EXPECT_NEAR(spy.at[0].y(), 30.0, 2.0);
}

// What reaches the screen (the window's own frame), after views change: only the changed parts
// are drawn again, at the window's scale.
TEST(WindowScale, ChangedViewsAreRedrawnAtTheScale) {
    ScaledScreen screen(0.5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.window));
    const auto frameShows = [&](QPoint at, QColor colour) {
        return QTest::qWaitFor([&] {
            return screen.window.screen()
                       ->grabWindow(screen.window.winId())
                       .toImage()
                       .pixelColor(at) == colour;
        });
    };
    EXPECT_TRUE(frameShows({65, 110}, QColor(250, 10, 10)));
    screen.target->setBackgroundColor(Color(QColor(10, 250, 10)));
    EXPECT_TRUE(frameShows({65, 110}, QColor(10, 250, 10)));
    screen.target->setFrame(Rect{10, 20, 60, 40});  // moved: drawn at its new place only
    EXPECT_TRUE(frameShows({20, 20}, QColor(10, 250, 10)));
    EXPECT_TRUE(frameShows({65, 110}, QColor(20, 30, 40)));
}

TEST(WindowScale, ResizingKeepsTheAspectRatioAndCentresTheScreen) {
    ScaledScreen screen(1.0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.window));
    screen.window.resize(400, 1000);  // as a user drags the window's edges
    EXPECT_DOUBLE_EQ(screen.window.scale(), 1.25);
    EXPECT_EQ(screen.inWindow({0, 0}), QPoint(0, 200));
    EXPECT_EQ(screen.inWindow({320, 480}), QPoint(400, 800));
    const QImage drawn = screen.window.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(200, 100), QColor(Qt::black));  // above the screen
    EXPECT_EQ(drawn.pixelColor(screen.inWindow({130, 220})), QColor(250, 10, 10));

    QTest::mouseClick(screen.window.windowHandle(), Qt::LeftButton, {},
                      screen.inWindow({101, 201}));
    ASSERT_TRUE(screen.target->began.has_value());
    EXPECT_NEAR(screen.target->began->x, 1.0f, 0.8f);

    screen.window.resize(320, 480);  // back to the screen's own size: drawn directly again
    EXPECT_DOUBLE_EQ(screen.window.scale(), 1.0);
    EXPECT_EQ(screen.target->superview()->superview(), &screen.window);
}

TEST(WindowScale, TheLargestScaleThatFitsButNeverAboveOne) {
    const struct {
        Size screen;
        QSize available;
        qreal scale;
    } cases[] = {
        {{320, 480}, {1366, 768}, 1.0},
        {{768, 1024}, {1366, 768}, (768.0 - 40.0) / 1024.0},
        {{768, 1024}, {1920, 1080}, 1.0},              // 1024 + a title bar fits in 1080
        {{768, 1024}, {1920, 1040}, 1000.0 / 1024.0},  // not once a panel takes 40
        {{768, 1024}, {700, 2000}, 700.0 / 768.0},
        {{320, 480}, {3840, 2160}, 1.0},
        {{768, 1024}, {100, 100}, 0.25},  // the smallest that is still of use
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Window::scaleToFit(c.screen, c.available), c.scale)
            << c.available.width() << "x" << c.available.height();
    }
}

TEST(WindowScale, TheScaleOptionTakesAFactorFromAQuarterToFour) {
    const struct {
        QStringList arguments;
        bool ok;
        double scale;
    } cases[] = {
        {{}, true, 0.0},  // none given: as large as fits
        {{"--scale", "0.5"}, true, 0.5},
        {{"--scale=2"}, true, 2.0},
        {{"--scale", "0.25"}, true, 0.25},
        {{"--scale", "4"}, true, 4.0},
        {{"--scale", "0.2"}, false, 0.0},
        {{"--scale", "5"}, false, 0.0},
        {{"--scale", "-1"}, false, 0.0},
        {{"--scale", "big"}, false, 0.0},
        {{"--scale", "nan"}, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Configuration configuration;
        const auto result = Configuration::parse(
            QStringList{QStringLiteral("battery-estimator")} + c.arguments, configuration, {});
        EXPECT_EQ(result.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(configuration.scale, c.scale);
        }
    }
}

// The real main screen at a scale below 1: the buttons and the drag across the label work
// through the window as they do at scale 1.
class ScaledMainScreenTest : public MainScreenFixture {};

TEST_F(ScaledMainScreenTest, ButtonsAndTheDragWorkThroughAScaledWindow) {
    startScreen(UserInterfaceIdiom::Pad, 0.5f);
    finishAnimations();
    window->setScale(0.6);
    QWindow* handle = window->windowHandle();
    const auto inWindow = [this](float x, float y) {
        return window->screenTransform().map(QPointF(x, y)).toPoint();
    };
    auto* reset = controller->view()->findChild<View*>(QStringLiteral("resetButton"));
    ASSERT_NE(reset, nullptr);
    const Rect r = reset->frame();
    QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow(r.x + r.width / 2, r.y + r.height / 2));
    finishAnimations();
    EXPECT_EQ(barFrame(), (Rect{105, 491, 497, 341}));

    const Rect label = controller->percentageLabel()->frame();
    const float y = label.y + label.height / 2;
    QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(label.x + 30, y));
    QTest::mouseMove(handle, inWindow(label.x + label.width * 0.75f, y));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(label.x + label.width * 0.75f, y));
    const int shown = labelText().chopped(1).toInt();
    EXPECT_NEAR(shown, 75, 1);  // one window pixel is more than a point here
    EXPECT_EQ(controller->lastDraggedPercentage(), shown);
}

}  // namespace
