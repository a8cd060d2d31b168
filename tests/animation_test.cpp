/*
 * Checks how frame changes made inside animation blocks turn into motion over time. A test opens a
 * block, sets frames and commits it; advance() then moves the manual clock and ticks the Animator
 * once. Two frames are compared throughout: frame(), the model that changes at once, and
 * presentationFrame(), the eased one, whose rounded form is the widget's geometry(). The Animator
 * is shared by the tests, so the fixture gives it a clock and an empty history before each test
 * and takes the clock away afterwards.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <memory>

#include "platform/Animator.h"
#include "platform/Deferred.h"
#include "platform/View.h"

using namespace platform;

namespace {

// A shown view on a manual clock: time moves only when the test says so.
class AnimationTest : public ::testing::Test {
protected:
    // The clock is set before the views exist, so their animations start on test time. The history
    // would otherwise still hold the blocks of the test before.
    void SetUp() override {
        Animator::shared().setClock(clock);
        Animator::shared().clearHistory();
        screen = std::make_unique<View>(Rect{0, 0, 320, 480});
        // The screen is the parent and frees the bar, so a plain pointer is enough. Width 0 is the
        // start value many tests below rely on.
        bar = new View({73, 311, 0, 100}, screen.get());
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    // The views are freed while the manual clock is still set, so the last tick runs at the test's
    // own time.
    void TearDown() override {
        screen.reset();
        Animator::shared().tick();  // drops what the freed views left behind
        Animator::shared().setClock(nullptr);
    }

    // The whole step is one jump with one tick at its end; no frames in between are drawn.
    void advance(double seconds) {
        clock->advance(seconds);
        Animator::shared().tick();
    }
    // A negative duration leaves the block's default in place, while zero is passed on as a real
    // duration.
    static void animate(const char* name, double duration, View* view, const Rect& to) {
        View::beginAnimations(QString::fromLatin1(name), nullptr);
        if (duration >= 0) View::setAnimationDuration(duration);
        view->setFrame(to);
        View::commitAnimations();
    }
    void expectDrawn(const Rect& frame) const {
        EXPECT_EQ(bar->presentationFrame(), frame);
        EXPECT_EQ(bar->geometry(), frame.toDrawnRect());
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<View> screen;
    View* bar = nullptr;
};

TEST_F(AnimationTest, ModelMovesAtOnceWhileTheDrawnFrameEasesToIt) {
    const Rect from{73, 311, 0, 100};
    const Rect to{73, 311, 125.6f, 100};
    // Starting away from zero makes the startTime check below meaningful: 7.0 can only come from
    // this clock.
    clock->advance(7.0);
    animate("Battery", 0.5, bar, to);

    EXPECT_EQ(bar->frame(), to);  // the model, at once
    expectDrawn(from);
    ASSERT_EQ(Animator::shared().history().size(), 1u);
    const CommittedAnimation& block = Animator::shared().history().front();
    EXPECT_EQ(block.name, "Battery");
    EXPECT_DOUBLE_EQ(block.duration, 0.5);
    EXPECT_DOUBLE_EQ(block.startTime, 7.0);
    ASSERT_EQ(block.changes.size(), 1u);
    EXPECT_EQ(block.changes[0].view, bar);
    EXPECT_EQ(block.changes[0].from, from);
    EXPECT_EQ(block.changes[0].to, to);

    // Ease in, ease out: behind a straight line early, exactly half way at half time, ahead late.
    advance(0.125);
    // 0.125 s is a quarter of the 0.5 s. A straight line would stand at 0.25 * 125.6 = 31.4 here,
    // and the eased width must still be below that.
    EXPECT_GT(bar->presentationFrame().width, 0.0f);
    EXPECT_LT(bar->presentationFrame().width, 0.25f * to.width);
    EXPECT_EQ(bar->geometry(), bar->presentationFrame().toDrawnRect());
    advance(0.125);
    EXPECT_NEAR(bar->presentationFrame().width, 0.5f * to.width, 0.01f);
    advance(0.125);
    EXPECT_GT(bar->presentationFrame().width, 0.75f * to.width);
    EXPECT_LT(bar->presentationFrame().width, to.width);
    EXPECT_EQ(bar->frame(), to);
    EXPECT_TRUE(Animator::shared().isAnimating(bar));

    // The steps add up to 0.575 s, past the end at 0.5 s, so the frame must stop exactly at its
    // target and not run beyond it.
    advance(0.2);
    expectDrawn(to);
    EXPECT_FALSE(Animator::shared().isAnimating());
}

TEST_F(AnimationTest, DefaultDurationIsAFifthOfASecond) {
    animate("Move", -1, bar, {0, 0, 50, 50});
    EXPECT_DOUBLE_EQ(Animator::shared().history().back().duration, 0.2);
    // 0.19 s is just short of the default 0.2 s and the next step reaches 0.21 s, so the two
    // checks enclose the end.
    advance(0.19);
    EXPECT_TRUE(Animator::shared().isAnimating(bar));
    advance(0.02);
    expectDrawn({0, 0, 50, 50});
}

TEST_F(AnimationTest, NestedBlocksAndRepeatedChangesFoldIntoTheOutermostBlock) {
    auto* other = new View({0, 0, 10, 10}, screen.get());
    View::beginAnimations(QStringLiteral("Outer"), nullptr);
    View::setAnimationDuration(1.0);
    bar->setFrame({73, 311, 157, 100});
    View::beginAnimations(QStringLiteral("Inner"), nullptr);
    other->setFrame({100, 0, 10, 10});
    bar->setFrame({105, 491, 503, 341});  // set twice: from stays, to is the last
    // Closes only the inner level. The models have moved by now, but the drawn frames wait for the
    // outer commit.
    View::commitAnimations();
    EXPECT_TRUE(Animator::shared().history().empty());  // nothing runs before the outer commit
    EXPECT_EQ(other->frame(), (Rect{100, 0, 10, 10}));
    expectDrawn({73, 311, 0, 100});
    View::commitAnimations();

    ASSERT_EQ(Animator::shared().history().size(), 1u);
    const CommittedAnimation& block = Animator::shared().history().front();
    EXPECT_EQ(block.name, "Outer");
    EXPECT_DOUBLE_EQ(block.duration, 1.0);
    // There is one change for each view, in the order the views were first touched, although three
    // frames were set.
    ASSERT_EQ(block.changes.size(), 2u);
    EXPECT_EQ(block.changes[0].view, bar);
    EXPECT_EQ(block.changes[0].from, (Rect{73, 311, 0, 100}));
    EXPECT_EQ(block.changes[0].to, (Rect{105, 491, 503, 341}));
    EXPECT_EQ(block.changes[1].view, other);
    advance(0.5);
    // Half of the outer block's 1.0 s takes x half way from 0 to 100. The inner block brings no
    // timing of its own.
    EXPECT_NEAR(other->presentationFrame().x, 50.0f, 0.01f);
    advance(0.5);
    expectDrawn({105, 491, 503, 341});
    EXPECT_EQ(other->presentationFrame(), (Rect{100, 0, 10, 10}));
}

TEST_F(AnimationTest, SetFrameOutsideABlockStopsTheAnimationAndJumps) {
    animate("Battery", 0.5, bar, {73, 311, 157, 100});
    advance(0.2);
    bar->setFrame({73, 311, 89, 100});
    expectDrawn({73, 311, 89, 100});
    EXPECT_FALSE(Animator::shared().isAnimating(bar));
    // The old target of 157 must not come back on a later tick.
    advance(1.0);
    expectDrawn({73, 311, 89, 100});
}

TEST_F(AnimationTest, ANewAnimationStartsFromTheOldModelFrame) {
    animate("Battery", 0.5, bar, {73, 311, 100, 100});
    advance(0.25);
    // The bar is drawn about half way to width 100 here, but its model already says 100. The new
    // run starts from the model, so the drawn frame jumps to 100 at the commit.
    animate("Battery", 0.5, bar, {73, 311, 157, 100});
    expectDrawn({73, 311, 100, 100});
    advance(0.5);
    expectDrawn({73, 311, 157, 100});
    EXPECT_EQ(Animator::shared().history().size(), 2u);
}

TEST_F(AnimationTest, ZeroDurationAndUnchangedFramesDoNotRun) {
    // Zero duration lands at the commit itself; no tick is needed.
    animate("Now", 0.0, bar, {1, 2, 3, 4});
    expectDrawn({1, 2, 3, 4});
    // The target equals the frame the view already has, so there is nothing to animate.
    animate("Same", 0.5, bar, {1, 2, 3, 4});
    EXPECT_FALSE(Animator::shared().isAnimating());
}

TEST_F(AnimationTest, ViewFreedMidAnimationIsDropped) {
    animate("Battery", 0.5, bar, {73, 311, 157, 100});
    advance(0.1);
    // The parent forgets a deleted child, so TearDown does not free it twice. The history entry
    // stays, but its view pointer turns null.
    delete bar;
    bar = nullptr;
    advance(0.1);
    EXPECT_FALSE(Animator::shared().isAnimating());
    EXPECT_TRUE(Animator::shared().history().back().changes[0].view.isNull());
}

TEST_F(AnimationTest, DrawnEdgesAreRoundedOnTheirOwn) {
    struct Case {
        Rect frame;
        QRect drawn;
    };
    // The drawn width is the rounded right edge minus the rounded left edge. For the last case
    // -2.6 gives -3 and -2.6 + 5 = 2.4 gives 2, so the width is 5.
    const Case cases[] = {
        {{10.4f, 0, 20.2f, 5}, {10, 0, 21, 5}},  // right edge 30.6 -> 31
        {{10.6f, 0, 20.2f, 5}, {11, 0, 20, 5}},  // right edge 30.8 -> 31
        {{73, 311, 58.09f, 100}, {73, 311, 58, 100}},
        {{0.5f, 0.5f, 1.0f, 1.0f}, {1, 1, 1, 1}},  // halves round away from zero
        {{-2.6f, 0, 5, 5}, {-3, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        bar->setFrame(c.frame);
        EXPECT_EQ(bar->geometry(), c.drawn) << c.frame.x << " " << c.frame.width;
        // Rounding touches only the drawn geometry; the model keeps its fractions.
        EXPECT_EQ(bar->frame(), c.frame);
    }
}

// Without a manual clock the frame timer runs the animation to its end by itself.
TEST_F(AnimationTest, TheTimerDrivesAnimationsOnTheRealClock) {
    Animator::shared().setClock(nullptr);
    animate("Battery", 0.05, bar, {73, 311, 157, 100});
    EXPECT_TRUE(QTest::qWaitFor([] { return !Animator::shared().isAnimating(); }, 5000));
    expectDrawn({73, 311, 157, 100});
}

// A block's completion runs once its last change has ended, on the tick that ends it.
TEST_F(AnimationTest, CompletionRunsWhenTheLastChangeOfTheBlockEnds) {
    auto* other = new View({0, 0, 10, 10}, screen.get());
    int completions = 0;
    View::beginAnimations(QStringLiteral("Both"), nullptr);
    View::setAnimationDuration(0.5);
    bar->setFrame({73, 311, 157, 100});
    other->setFrame({50, 0, 10, 10});
    View::setAnimationCompletion([&] {
        ++completions;
        EXPECT_EQ(bar->presentationFrame(), (Rect{73, 311, 157, 100}));
    });
    View::commitAnimations();
    // A change of the same block that is cut short does not end it.
    Animator::shared().cancelAnimations(other);
    // The block is 0.01 s short of its end. Handling events as well shows that the cancelled
    // change has not queued an early completion.
    advance(0.49);
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 0);
    advance(0.01);
    // No events are handled between the tick and this check, so the completion must have run
    // inside the tick.
    EXPECT_EQ(completions, 1);
    advance(1.0);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTest, CompletionOfABlockThatMovesNothingRunsOnALaterPass) {
    bool done = false;
    View::beginAnimations(QStringLiteral("Still"), nullptr);
    View::setAnimationCompletion([&] { done = true; });
    // Setting the frame a view already has records no change, so no tick will ever end this block.
    // Its completion comes from the event loop instead, and not from within the commit.
    bar->setFrame(bar->frame());
    View::commitAnimations();
    EXPECT_FALSE(done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 1000));
}

TEST_F(AnimationTest, CompletionRunsLaterWhenTheAnimationIsStoppedOrItsViewGoes) {
    int completions = 0;
    animate("Battery", 0.5, bar, {73, 311, 157, 100});
    auto* other = new View({0, 0, 10, 10}, screen.get());
    // Two separate blocks share one counter. The bar's new block replaces the run started above,
    // which had no completion and so adds nothing to the count.
    for (View* view : {bar, other}) {
        View::beginAnimations(QStringLiteral("Battery"), nullptr);
        View::setAnimationDuration(0.5);
        view->setFrame({20, 20, 30, 30});
        View::setAnimationCompletion([&] { ++completions; });
        View::commitAnimations();
    }
    bar->setFrame({1, 1, 1, 1});  // stopped from inside setFrame: the call waits for a pass
    EXPECT_EQ(completions, 0);
    // The manual clock stands still while this waits, so the other view's block cannot end and the
    // count stays at 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 1000));
    delete other;
    advance(0.1);  // the tick finds the view gone
    EXPECT_EQ(completions, 2);
}

TEST_F(AnimationTest, ANestedBlocksCompletionWaitsForTheOutermostBlock) {
    bool done = false;
    View::beginAnimations(QStringLiteral("Outer"), nullptr);
    View::setAnimationDuration(1.0);
    bar->setFrame({73, 311, 157, 100});
    View::beginAnimations(QStringLiteral("Inner"), nullptr);
    // The inner block changes nothing itself, yet its completion must not run early: it is held
    // until the outer block's 1.0 s are over.
    View::setAnimationCompletion([&] { done = true; });
    View::commitAnimations();
    View::commitAnimations();
    advance(0.5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    advance(0.5);
    EXPECT_TRUE(done);
}

}  // namespace
