// The battery's shell and a full bar, in pixels: the bar fills the shell's opening exactly, and
// the battery sits centred on the screen under the controls.
#include <QImage>

#include "support/MainScreenFixture.h"

using test_support::MainScreenFixture;

namespace {

using platform::Rect;
using platform::UserInterfaceIdiom;

// Compared without tolerance, so these must match the drawn shell exactly and change along with
// it.
const QColor kShellInside(0x2b, 0x38, 0x45);
const QColor kShellRim(0xd7, 0xdd, 0xe3);

class BatteryShellTest : public MainScreenFixture,
                         public ::testing::WithParamInterface<UserInterfaceIdiom> {};

TEST_P(BatteryShellTest, AFullBarLeavesNoSeam) {
    startScreen(GetParam(), 0.42f);
    controller->reset(nullptr);
    // The grab below must show the bar at its final width, not part of the way there.
    finishAnimations();
    const QImage screen = controller->view()->grab().toImage();
    const QRect bar = barFrame().toDrawnRect();
    // Confirms that the bar really is full. With a shorter one the pixel checks below would fail
    // for an unrelated reason.
    ASSERT_EQ(bar.size(), QSize(static_cast<int>(batteryBarGeometry().fullWidth),
                                static_cast<int>(batteryBarGeometry().height)));

    // Nothing of the shell's inside shows, on the bar or in a ring around it.
    const QRect ring = bar.adjusted(-2, -2, 2, 2);
    // ASSERT stops at the first wrong pixel, where EXPECT could report thousands.
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            ASSERT_NE(screen.pixelColor(x, y), kShellInside) << x << "," << y;
        }
    }
    // Just outside each edge is the shell's rim (away from its round corners).
    for (int x = bar.left() + 20; x < bar.right() - 20; ++x) {
        // QRect::bottom() is the last row inside: with top 10 and height 5 it is 14, so row 15 is
        // the first one outside. right() works the same way.
        EXPECT_EQ(screen.pixelColor(x, bar.top() - 1), kShellRim) << x;
        EXPECT_EQ(screen.pixelColor(x, bar.bottom() + 1), kShellRim) << x;
    }
    for (int y = bar.top() + 20; y < bar.bottom() - 20; ++y) {
        EXPECT_EQ(screen.pixelColor(bar.left() - 1, y), kShellRim) << y;
        EXPECT_EQ(screen.pixelColor(bar.right() + 1, y), kShellRim) << y;
    }
}

TEST_P(BatteryShellTest, AnEmptyBarShowsTheShellsWholeOpening) {
    startScreen(GetParam(), 0.42f);
    controller->percentageSlider()->setValue(1.0f);
    controller->sliderChanged(nullptr);
    const QImage screen = controller->view()->grab().toImage();
    const BatteryBarGeometry g = batteryBarGeometry();
    // Taken from the geometry and not from the bar's frame, because the bar is now narrower than
    // the opening. The checks stay at the right edge, which the bar does not reach.
    const QRect opening(static_cast<int>(g.x), static_cast<int>(g.y), static_cast<int>(g.fullWidth),
                        static_cast<int>(g.height));
    EXPECT_EQ(screen.pixelColor(opening.right(), opening.top()), kShellInside);
    EXPECT_EQ(screen.pixelColor(opening.right(), opening.bottom()), kShellInside);
    // One pixel past the opening the rim must begin, so the opening is no wider than a full bar.
    EXPECT_EQ(screen.pixelColor(opening.right() + 1, opening.center().y()), kShellRim);
}

TEST_P(BatteryShellTest, TheBatteryIsCentredUnderTheControls) {
    startScreen(GetParam(), 0.42f);
    // Found by object name, so renaming the view in the controller breaks this test.
    auto* shell = controller->view()->findChild<platform::View*>(QStringLiteral("batteryShell"));
    ASSERT_NE(shell, nullptr);
    const float screenCentre = controller->view()->frame().width / 2.0f;
    const Rect outline = shell->frame();
    // The centre is x plus half the width: on a screen 320 wide it is 160, so a view 200 wide has
    // to start at 60. The comparison is exact, with no allowance for rounding.
    EXPECT_EQ(outline.x + outline.width / 2.0f, screenCentre);
    const Rect slider = controller->percentageSlider()->frame();
    EXPECT_EQ(slider.x + slider.width / 2.0f, screenCentre);
    const Rect label = controller->percentageLabel()->frame();
    EXPECT_EQ(label.x + label.width / 2.0f, screenCentre);
}

INSTANTIATE_TEST_SUITE_P(BothIdioms, BatteryShellTest,
                         ::testing::Values(UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad),
                         [](const ::testing::TestParamInfo<UserInterfaceIdiom>& param) {
                             // Gives test names such as
                             // BothIdioms/BatteryShellTest.AFullBarLeavesNoSeam/Pad.
                             return param.param == UserInterfaceIdiom::Pad ? "Pad" : "Phone";
                         });

}  // namespace
