// The main screen: loading, the battery bar's animations, the notifications and the picker.
#include <QStringList>

#include "platform/NotificationCenter.h"
#include "support/LogCapture.h"
#include "support/MainScreenFixture.h"

using namespace test_support;

namespace {

using platform::Rect;
using platform::UserInterfaceIdiom;

class MainScreenTest : public MainScreenFixture {};

TEST_F(MainScreenTest, LoadGrowsTheBarFromEmptyToTheRealLevel) {
    // The full width is the level's share of the whole bar: 157 * 0.8 = 125.6 on the phone and 497
    // * 0.5 = 248.5 on the pad.
    const struct {
        UserInterfaceIdiom idiom;
        float level;
        Rect empty;
        Rect full;
    } cases[] = {
        {UserInterfaceIdiom::Phone, 0.8f, {73, 311, 0, 100}, {73, 311, 125.6f, 100}},
        {UserInterfaceIdiom::Pad, 0.5f, {105, 491, 0, 341}, {105, 491, 248.5f, 341}},
    };
    for (const auto& c : cases) {
        startScreen(c.idiom, c.level);
        SCOPED_TRACE(c.level);
        const auto& history = platform::Animator::shared().history();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].name, QStringLiteral("Battery"));
        EXPECT_DOUBLE_EQ(history[0].duration, 0.5);
        ASSERT_EQ(history[0].changes.size(), 1u);
        EXPECT_EQ(history[0].changes[0].from, c.empty);
        EXPECT_EQ(history[0].changes[0].to, c.full);
        // The model is there at once; what is drawn starts empty and arrives after 0.5 s.
        EXPECT_EQ(barFrame(), c.full);
        EXPECT_EQ(controller->batteryBar()->presentationFrame(), c.empty);
        // Time here comes from the fixture's clock, so the drawn frame is checked after advancing
        // the clock and then ticking the animator. Halfway through the 0.5 s only a width strictly
        // between the ends is required, which leaves the easing curve open.
        clock->advance(0.25);
        platform::Animator::shared().tick();
        const float midWidth = controller->batteryBar()->presentationFrame().width;
        EXPECT_GT(midWidth, 0.0f);
        EXPECT_LT(midWidth, c.full.width);
        clock->advance(0.25);
        platform::Animator::shared().tick();
        EXPECT_EQ(controller->batteryBar()->presentationFrame(), c.full);
        EXPECT_EQ(controller->percentageLabel()->text(),
                  QStringLiteral("%1%").arg(static_cast<int>(c.level * 100.0f)));
        // Ends this case's screen so that the next startScreen begins afresh. GoogleTest calls
        // TearDown once more after the body, so the fixture's version must bear being called twice
        // in a row.
        TearDown();
    }
}

// Moves the slider away from the battery's level first, so that boost has something to undo:
// label, slider, picker rows and bar must all come back to 80%.
TEST_F(MainScreenTest, BoostReturnsToTheRealLevel) {
    startScreen(UserInterfaceIdiom::Phone, 0.8f);
    finishAnimations();
    controller->percentageSlider()->setValue(30.0f);
    controller->sliderChanged(nullptr);
    ASSERT_EQ(labelText(), QStringLiteral("30%"));

    // Drops the animations recorded so far, so that entry 0 below is the one boost starts.
    platform::Animator::shared().clearHistory();
    controller->boost(nullptr);
    EXPECT_EQ(labelText(), QStringLiteral("80%"));
    EXPECT_FLOAT_EQ(sliderValue(), 80.0f);
    EXPECT_EQ(pickerRows(), controller->deviceLines());
    ASSERT_EQ(platform::Animator::shared().history().size(), 1u);
    const auto& change = platform::Animator::shared().history()[0].changes.at(0);
    // At 30% the exact width would be 157 * 0.3 = 47.1, but a bar set by the slider has the
    // whole-point width 47. Boost's own target keeps its fraction, 157 * 0.8 = 125.6.
    EXPECT_EQ(change.from, (Rect{73, 311, 47, 100}));  // the slider's whole-point bar
    EXPECT_EQ(change.to, (Rect{73, 311, 125.6f, 100}));
}

TEST_F(MainScreenTest, BoostKeepsTheFractionOfItsWidth) {
    startScreen(UserInterfaceIdiom::Phone, 0.37f);
    // 157 * 0.37 = 58.09. The tolerance is tight enough that a width cut to the whole point, 58,
    // would fail.
    EXPECT_NEAR(barFrame().width, 58.09f, 0.001f);
}

// Reset moves the bar alone: it goes to the whole width, 157 or 497, although the level is 0.42,
// and the label and device lines go on showing the real level.
TEST_F(MainScreenTest, ResetFillsTheBarAndChangesNothingElse) {
    for (auto idiom : {UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad}) {
        startScreen(idiom, 0.42f);
        const QStringList lines = controller->deviceLines();
        platform::Animator::shared().clearHistory();
        controller->reset(nullptr);
        const Rect full =
            idiom == UserInterfaceIdiom::Pad ? Rect{105, 491, 497, 341} : Rect{73, 311, 157, 100};
        EXPECT_EQ(barFrame(), full);
        ASSERT_EQ(platform::Animator::shared().history().size(), 1u);
        EXPECT_EQ(platform::Animator::shared().history()[0].name, QStringLiteral("Battery"));
        EXPECT_DOUBLE_EQ(platform::Animator::shared().history()[0].duration, 0.5);
        EXPECT_EQ(labelText(), QStringLiteral("42%"));
        EXPECT_EQ(controller->deviceLines(), lines);
        TearDown();
    }
}

// The pad's bar ends 503 wide here, against 497 after reset; the phone's ends at 157 in both. The
// level does not affect the bar's final width, but it does reach the label.
TEST_F(MainScreenTest, ReStateBatterEndsPerIdiom) {
    startScreen(UserInterfaceIdiom::Pad, 0.6f);
    controller->reStateBatter();
    EXPECT_EQ(barFrame(), (Rect{105, 491, 503, 341}));
    EXPECT_EQ(platform::Animator::shared().history().back().name, QStringLiteral("Battery"));
    TearDown();

    startScreen(UserInterfaceIdiom::Phone, 0.6f);
    battery->setLevel(0.25f);  // notification recomputes too; reStateBatter must as well
    controller->reStateBatter();
    EXPECT_EQ(barFrame(), (Rect{73, 311, 157, 100}));
    // The label follows the new 0.25 while the bar stands at its whole width; a bar sized from
    // that level would be 157 * 0.25 = 39.25 wide.
    EXPECT_EQ(labelText(), QStringLiteral("25%"));
}

TEST_F(MainScreenTest, LevelNotificationMovesLabelSliderAndLinesButNotTheBar) {
    startScreen(UserInterfaceIdiom::Phone, 0.8f);
    finishAnimations();
    const Rect bar = barFrame();
    const QStringList before = controller->deviceLines();
    QStringList capturedLog;
    {
        // The capture lives only around the level change, so lines logged while the screen loads
        // are not counted. Its lines are copied out before it is destroyed, because the checks
        // come after the block.
        LogCapture log;
        battery->setLevel(0.3f);
        capturedLog = log.lines();
    }
    EXPECT_EQ(labelText(), QStringLiteral("30%"));
    EXPECT_FLOAT_EQ(sliderValue(), 30.0f);
    EXPECT_NE(controller->deviceLines(), before);
    EXPECT_EQ(pickerRows(), controller->deviceLines());
    // The bar stays at the width for 80%, even though label and slider now say 30%.
    EXPECT_EQ(barFrame(), bar);
    ASSERT_EQ(capturedLog.size(), 1);
    EXPECT_TRUE(capturedLog[0].contains(QStringLiteral("Level: "))) << capturedLog[0].toStdString();
}

// A change of charging state must leave exactly one log line and no trace on the screen: label,
// device lines and bar are compared with their values from before.
TEST_F(MainScreenTest, StateNotificationOnlyLogs) {
    startScreen(UserInterfaceIdiom::Phone, 0.8f);
    finishAnimations();
    const Rect bar = barFrame();
    const QStringList lines = controller->deviceLines();
    QStringList capturedLog;
    {
        LogCapture log;
        battery->setState(platform::BatteryState::Charging);
        capturedLog = log.lines();
    }
    ASSERT_EQ(capturedLog.size(), 1);
    EXPECT_TRUE(capturedLog[0].contains(QStringLiteral("State: "))) << capturedLog[0].toStdString();
    EXPECT_EQ(labelText(), QStringLiteral("80%"));
    EXPECT_EQ(controller->deviceLines(), lines);
    EXPECT_EQ(barFrame(), bar);
}

// The label cuts the fraction off instead of rounding. 0.53f is stored slightly below 0.53, so
// multiplied by 100 it stays just under 53 and shows as 52%; 0.59f gives 58% in the same way. A
// switch to rounding or to double arithmetic could change these texts.
TEST_F(MainScreenTest, LabelTruncatesTheProduct) {
    const struct {
        float level;
        const char* label;
    } cases[] = {{0.5f, "50%"}, {0.53f, "52%"}, {0.59f, "58%"}, {1.0f, "100%"}, {-1.0f, "-100%"}};
    for (const auto& c : cases) {
        startScreen(UserInterfaceIdiom::Phone, c.level);
        EXPECT_EQ(labelText(), QString::fromLatin1(c.label)) << c.level;
        TearDown();
    }
}

TEST_F(MainScreenTest, UnknownLevelGivesAnEmptyBar) {
    // The slider keeps its value within its range, and the bar is sized from the slider.
    startScreen(UserInterfaceIdiom::Phone, -1.0f);
    // The label has no such range: -1 times 100 is shown as it is, while the slider stops at 0 and
    // so leaves the bar without width.
    EXPECT_EQ(labelText(), QStringLiteral("-100%"));
    EXPECT_FLOAT_EQ(sliderValue(), 0.0f);
    EXPECT_EQ(barFrame().width, 0.0f);
}

TEST_F(MainScreenTest, PickerShowsTheLinesInOneColumn) {
    startScreen(UserInterfaceIdiom::Phone, 0.57f);
    platform::PickerView* picker = controller->estimatesPicker();
    EXPECT_EQ(picker->numberOfComponents(), 1);
    EXPECT_EQ(pickerRows(), controller->deviceLines());
    EXPECT_EQ(pickerRows().size(), 24);
    const QStringList lines = controller->deviceLines();
    // Choosing a row is only a way of looking at the list, so neither the lines nor the label may
    // change.
    controller->pickerViewDidSelectRow(picker, 3, 0);
    EXPECT_EQ(controller->deviceLines(), lines);
    EXPECT_EQ(labelText(), QStringLiteral("57%"));
}

TEST_F(MainScreenTest, KeepsToPortrait) {
    startScreen(UserInterfaceIdiom::Phone, 0.5f);
    EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(1));
    EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(2));
    EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(3));
    EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(4));
    EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(0));
}

// Clicks go through the window rather than straight to the controller's methods, so this fails if
// a button is no longer connected. The buttons are looked up by object name, which ties the test
// to those two names.
TEST_F(MainScreenTest, BoostAndResetButtonsAreWired) {
    startScreen(UserInterfaceIdiom::Phone, 0.5f);
    finishAnimations();
    QWindow* handle = window->windowHandle();
    auto* resetButton =
        controller->view()->findChild<platform::View*>(QStringLiteral("resetButton"));
    auto* boostButton =
        controller->view()->findChild<platform::View*>(QStringLiteral("boostButton"));
    ASSERT_TRUE(resetButton && boostButton);
    // The centre of the view's frame is used directly as a point in the window, with no
    // conversion. That holds only while the view's parent starts at the window's origin and the
    // window is drawn at scale 1.
    const auto centre = [](platform::View* v) {
        const Rect f = v->frame();
        return QPoint(static_cast<int>(f.x + f.width / 2), static_cast<int>(f.y + f.height / 2));
    };
    // Reset has to come first. The screen loads with the bar already at 157 * 0.5 = 78.5, so a
    // boost click that did nothing would go unnoticed unless the bar had been moved to 157 before
    // it.
    QTest::mouseClick(handle, Qt::LeftButton, {}, centre(resetButton));
    EXPECT_EQ(barFrame(), (Rect{73, 311, 157, 100}));
    QTest::mouseClick(handle, Qt::LeftButton, {}, centre(boostButton));
    EXPECT_EQ(barFrame(), (Rect{73, 311, 78.5f, 100}));
}

}  // namespace
