// The popover panel: where it goes for an anchor and the allowed arrow sides, and how it stays
// inside the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <memory>

#include "platform/PopoverController.h"
#include "platform/ViewController.h"
#include "platform/Window.h"

using namespace platform;

namespace {

// Shows a real 768 by 1024 window filled by one view, so that panel positions can be compared with
// known window edges. The popovers are made with that view as parent. screen is a plain pointer
// into the window's tree and must not be used once window has been reset.
class PopoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Window>(Rect{0, 0, 768, 1024});
        screen = new View({0, 0, 768, 1024}, window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    PopoverController* present(const Rect& anchor, unsigned arrows, Size content = {320, 430}) {
        // Tests do not delete the popover through this raw pointer: a dismissal frees it, or else
        // its parent does.
        auto* popover = new PopoverController(std::make_unique<ViewController>(), screen);
        popover->setPopoverContentSize(content, false);
        popover->presentPopoverFromRect(anchor, screen, arrows, true);
        return popover;
    }
    static void expectInsideWindow(const Rect& f) {
        EXPECT_GE(f.x, 0.0f);
        EXPECT_GE(f.y, 0.0f);
        EXPECT_LE(f.x + f.width, 768.0f);
        EXPECT_LE(f.y + f.height, 1024.0f);
    }

    std::unique_ptr<Window> window;
    View* screen = nullptr;
};

TEST_F(PopoverTest, TheArrowTakesTheFirstAllowedSideWhereTheContentFits) {
    const struct {
        const char* what;
        Rect anchor;
        unsigned arrows;
        PopoverArrowDirection side;
        Size content = {320, 430};
    } cases[] = {
        {"room below", {504, 428, 180, 44}, PopoverArrowDirectionAny, PopoverArrowDirectionUp},
        {"at the bottom", {300, 950, 100, 44}, PopoverArrowDirectionAny, PopoverArrowDirectionDown},
        {"left only", {10, 400, 60, 40}, PopoverArrowDirectionLeft, PopoverArrowDirectionLeft},
        {"right only", {700, 400, 60, 40}, PopoverArrowDirectionRight, PopoverArrowDirectionRight},
        {"none fits: most room",
         {10, 450, 40, 40},
         PopoverArrowDirectionUp | PopoverArrowDirectionDown,
         PopoverArrowDirectionUp},
    };
    // With 320 by 430 of content, the first anchor ends at 472 and leaves 552 below, so the panel
    // goes there. The second ends at 994 and leaves 30, but has 950 above it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PopoverController* popover = present(c.anchor, c.arrows, c.content);
        EXPECT_EQ(popover->popoverArrowDirection(), c.side);
        const Rect f = popover->panel()->frame();
        expectInsideWindow(f);
        // The arrow's side touches the anchor.
        switch (c.side) {
            // The direction names the panel edge that carries the arrow, so an arrow up means a
            // panel below its anchor: in the first case its top is at 428 + 44 = 472.
            case PopoverArrowDirectionUp:
                EXPECT_FLOAT_EQ(f.y, c.anchor.y + c.anchor.height);
                break;
            case PopoverArrowDirectionDown:
                EXPECT_FLOAT_EQ(f.y + f.height, c.anchor.y);
                break;
            case PopoverArrowDirectionLeft:
                EXPECT_FLOAT_EQ(f.x, c.anchor.x + c.anchor.width);
                break;
            default:
                EXPECT_FLOAT_EQ(f.x + f.width, c.anchor.x);
                break;
        }
        // Closed before the next case, so that two popovers are not open at once.
        popover->dismissPopoverAnimated(false);
    }
}

TEST_F(PopoverTest, ContentLargerThanTheWindowIsKeptInside) {
    PopoverController* popover =
        present({300, 500, 100, 40}, PopoverArrowDirectionAny, {1000, 2000});
    expectInsideWindow(popover->panel()->frame());
    const Rect content = popover->contentViewController()->view()->frame();
    // The content itself has to shrink: moving a panel around 1000 by 2000 could not bring it
    // inside.
    EXPECT_LT(content.width, 768.0f);
    EXPECT_LT(content.height, 1024.0f);
}

TEST_F(PopoverTest, ClosingFreesThePopoverAndItsContentOnce) {
    QPointer<PopoverController> popover = present({504, 428, 180, 44}, PopoverArrowDirectionAny);
    QPointer<ViewController> content = popover->contentViewController();
    QPointer<View> contentView = content->view();
    // Sent to the content, a dismissal closes the popover that shows it.
    content->dismissModalViewControllerAnimated(true);
    // The popover can still be asked here: the dismissal hides it at once but leaves the deletion
    // to a later event, which is also why content can take the second call.
    EXPECT_FALSE(popover->isPopoverVisible());
    content->dismissModalViewControllerAnimated(true);  // a second time: nothing more
    // The test does not return to an event loop, so the deferred deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popover.isNull());
    EXPECT_TRUE(content.isNull());
    EXPECT_TRUE(contentView.isNull());
}

TEST_F(PopoverTest, APopoverNeverShownBelongsToItsParent) {
    QPointer<PopoverController> popover =
        new PopoverController(std::make_unique<ViewController>(), screen);
    QPointer<ViewController> content = popover->contentViewController();
    // Deleting the window deletes its child view, and with it the popover parented there and the
    // content it took over.
    window.reset();
    EXPECT_TRUE(popover.isNull());
    EXPECT_TRUE(content.isNull());
}

TEST_F(PopoverTest, AWindowClosedWithThePopoverOpenFreesIt) {
    QPointer<PopoverController> popover = present({504, 428, 180, 44}, PopoverArrowDirectionAny);
    QPointer<View> contentView = popover->contentViewController()->view();
    // No deferred deletion is delivered here, so the open popover has to go together with the
    // window.
    window.reset();
    EXPECT_TRUE(popover.isNull());
    EXPECT_TRUE(contentView.isNull());
}

}  // namespace
