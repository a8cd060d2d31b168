#include <gtest/gtest.h>

#include <QPointer>
#include <QtTest/QTest>
#include <functional>
#include <memory>

#include "platform/View.h"
#include "support/WindowInput.h"

using namespace platform;
using namespace test_support;

namespace {

struct Delivery {
    TouchPhase phase;
    View* receiver;
    View* touchView;
    Point inTouchView;
};

// Records every touch delivery it sees, then lets the base pass it up the chain (unless told
// to keep it). `onDelivery` runs after recording, for tests that change the tree mid-touch.
class RecordingView : public View {
public:
    RecordingView(std::vector<Delivery>& log, const Rect& frame, QWidget* parent = nullptr)
        : View(frame, parent), log_(log) {}

    bool handles = false;
    std::function<void(TouchPhase, Touch*)> onDelivery;

    void touchesBegan(const TouchSet& t, const Event* e) override {
        if (record(TouchPhase::Began, t)) View::touchesBegan(t, e);
    }
    void touchesMoved(const TouchSet& t, const Event* e) override {
        if (record(TouchPhase::Moved, t)) View::touchesMoved(t, e);
    }
    void touchesEnded(const TouchSet& t, const Event* e) override {
        if (record(TouchPhase::Ended, t)) View::touchesEnded(t, e);
    }
    void touchesCancelled(const TouchSet& t, const Event* e) override {
        if (record(TouchPhase::Cancelled, t)) View::touchesCancelled(t, e);
    }

private:
    // Returns whether the delivery goes on up the chain.
    bool record(TouchPhase phase, const TouchSet& touches) {
        Touch* touch = touches.anyObject();
        log_.push_back({phase, this, touch->view(), touch->locationInView(touch->view())});
        const bool passOn = !handles;
        const QPointer<View> self(this);
        if (onDelivery) onDelivery(phase, touch);
        return passOn && !self.isNull();
    }

    std::vector<Delivery>& log_;
};

// A screen: background, a panel with a leaf, a label-like view that takes no touches, a hidden
// view, and a non-interactive container whose child would take touches.
class TouchRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_unique<RecordingView>(log, Rect{0, 0, 320, 480});
        panel = new RecordingView(log, {20, 20, 200, 200}, screen.get());
        leaf = new RecordingView(log, {10, 10, 50, 50}, panel);
        label = new RecordingView(log, {100, 100, 80, 40}, panel);
        label->setUserInteractionEnabled(false);
        hidden = new RecordingView(log, {20, 150, 50, 50}, panel);
        hidden->hide();
        container = new RecordingView(log, {20, 260, 100, 100}, screen.get());
        container->setUserInteractionEnabled(false);
        containerChild = new RecordingView(log, {10, 10, 40, 40}, container);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }

    std::vector<TouchPhase> phasesOf(const View* receiver) const {
        std::vector<TouchPhase> phases;
        for (const auto& d : log)
            if (d.receiver == receiver) phases.push_back(d.phase);
        return phases;
    }

    std::vector<Delivery> log;
    std::unique_ptr<RecordingView> screen;
    RecordingView* panel = nullptr;
    RecordingView* leaf = nullptr;
    RecordingView* label = nullptr;
    RecordingView* hidden = nullptr;
    RecordingView* container = nullptr;
    RecordingView* containerChild = nullptr;
};

TEST_F(TouchRoutingTest, PressGoesToDeepestViewThatTakesTouchesThenUpTheChain) {
    View* top = screen.get();
    struct Case {
        const char* what;
        QPoint at;
        std::vector<View*> chain;  // the touch's view first, then each responder it reaches
    };
    const Case cases[] = {
        {"leaf inside panel", {35, 35}, {leaf, panel, top}},
        {"label without touches passes to the panel under it", {130, 130}, {panel, top}},
        {"hidden view is skipped", {50, 180}, {panel, top}},
        {"child of a view without touches is skipped too", {40, 280}, {top}},
        {"background", {300, 400}, {top}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        drag(top, c.at, c.at);
        ASSERT_FALSE(log.empty());
        for (const auto& d : log) EXPECT_EQ(d.touchView, c.chain.front());
        std::vector<View*> began;
        for (const auto& d : log)
            if (d.phase == TouchPhase::Began) began.push_back(d.receiver);
        EXPECT_EQ(began, c.chain);
        // The model's hit test agrees with the widget Qt picked.
        EXPECT_EQ(top->hitTest({float(c.at.x()), float(c.at.y())}), c.chain.front());
    }
}

TEST_F(TouchRoutingTest, HandledTouchesStopWhereTheyAreHandled) {
    panel->handles = true;
    drag(screen.get(), {35, 35}, {40, 40});
    EXPECT_EQ(phasesOf(leaf),
              (std::vector{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(phasesOf(panel), phasesOf(leaf));
    EXPECT_TRUE(phasesOf(screen.get()).empty());
}

TEST_F(TouchRoutingTest, DragKeepsItsViewOutsideTheViewAndReportsLocationsInAnyView) {
    Point inLeaf, inPanel, inWindow, previousInLeaf;
    View* touchView = nullptr;
    leaf->onDelivery = [&](TouchPhase phase, Touch* touch) {
        if (phase != TouchPhase::Moved) return;
        touchView = touch->view();
        inLeaf = touch->locationInView(leaf);
        inPanel = touch->locationInView(panel);
        inWindow = touch->locationInView(nullptr);
        previousInLeaf = touch->previousLocationInView(leaf);
    };
    press(screen.get(), {35, 35});
    dragTo(screen.get(), {300, 400});  // far outside the leaf, over the background
    EXPECT_EQ(touchView, leaf);
    EXPECT_EQ(inLeaf, (Point{270, 370}));  // leaf's origin in the window: (30, 30)
    EXPECT_EQ(inPanel, (Point{280, 380}));
    EXPECT_EQ(inWindow, (Point{300, 400}));
    EXPECT_EQ(previousInLeaf, (Point{5, 5}));
    dragTo(screen.get(), {2, 4});  // left of and above the leaf: negative coordinates
    EXPECT_EQ(inLeaf, (Point{-28, -26}));
    release(screen.get(), {2, 4});
    EXPECT_EQ(phasesOf(leaf), (std::vector{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                           TouchPhase::Ended}));
    EXPECT_EQ(log.back().inTouchView, (Point{-28, -26}));
    EXPECT_TRUE(phasesOf(screen.get()).size() == 4);  // all unhandled, all reach the top
}

TEST_F(TouchRoutingTest, LocationUsesTheModelFrameIncludingFractions) {
    leaf->setFrame({10.25f, 10.5f, 50, 50});
    Point at;
    leaf->onDelivery = [&](TouchPhase, Touch* touch) { at = touch->locationInView(leaf); };
    drag(screen.get(), {40, 40}, {40, 40});
    EXPECT_FLOAT_EQ(at.x, 40 - 30.25f);
    EXPECT_FLOAT_EQ(at.y, 40 - 30.5f);
}

TEST_F(TouchRoutingTest, HoverWithoutAPressDeliversNothing) {
    dragTo(screen.get(), {35, 35});
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchRoutingTest, HidingTheViewMidTouchCancelsTheTouch) {
    press(screen.get(), {35, 35});
    leaf->hide();
    dragTo(screen.get(), {40, 40});
    release(screen.get(), {40, 40});
    EXPECT_EQ(phasesOf(leaf), (std::vector{TouchPhase::Began, TouchPhase::Cancelled}));
    EXPECT_EQ(phasesOf(screen.get()), phasesOf(leaf));
}

// A responder further up frees the touch's view during a delivery; the delivery and the rest
// of the gesture must go on safely, and the touch reads back a null view.
TEST_F(TouchRoutingTest, FreeingTheViewDuringDeliveryIsSafe) {
    for (TouchPhase freeIn : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}) {
        SCOPED_TRACE(static_cast<int>(freeIn));
        log.clear();
        auto* victim = new RecordingView(log, {150, 10, 40, 40}, panel);
        std::shared_ptr<Touch> kept;
        panel->onDelivery = [&](TouchPhase phase, Touch* touch) {
            if (phase == freeIn && touch->view() == victim) {
                delete victim;
                EXPECT_EQ(touch->view(), nullptr);
            }
        };
        press(screen.get(), {180, 40});
        dragTo(screen.get(), {185, 45});
        dragTo(screen.get(), {190, 50});
        release(screen.get(), {190, 50});
        panel->onDelivery = nullptr;
        // After the view is gone nothing more arrives for its touch.
        int afterFree = 0;
        bool freed = false;
        for (const auto& d : log) {
            if (freed) ++afterFree;
            if (d.receiver == panel && d.phase == freeIn) freed = true;
        }
        EXPECT_TRUE(freed);
        EXPECT_LE(afterFree, 1);  // only the screen, finishing the delivery that freed it
        // The next touch works as before.
        log.clear();
        drag(screen.get(), {35, 35}, {36, 36});
        EXPECT_EQ(phasesOf(leaf),
                  (std::vector{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    }
}

// A view may also free itself from its own handler.
TEST_F(TouchRoutingTest, ViewFreeingItselfInItsHandlerIsSafe) {
    auto* victim = new RecordingView(log, {150, 10, 40, 40}, panel);
    QPointer<View> watch(victim);
    victim->onDelivery = [&](TouchPhase phase, Touch*) {
        if (phase == TouchPhase::Moved) delete victim;
    };
    drag(screen.get(), {180, 40}, {185, 45});
    EXPECT_TRUE(watch.isNull());
}

}  // namespace
