// Modal presentation of plain controllers: who may dismiss, with and without the slide, and
// what goes when.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <memory>

#include "platform/Animator.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"

using namespace platform;

namespace {

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Animator::shared().setClock(clock);
        window = std::make_unique<Window>(Rect{0, 0, 320, 480});
        presenter = std::make_unique<ViewController>();
        window->setRootViewController(presenter.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window goes before the presenter, which it refers to by a plain pointer; leaving this to
    // the members' destructors would free them the other way round. The animator is shared between
    // tests, so this test's clock is taken out last, after a final tick.
    void TearDown() override {
        window.reset();
        presenter.reset();
        Animator::shared().tick();
        Animator::shared().setClock(nullptr);
    }
    // Jumps far past the end of a slide and lets its completion run. Deferred deletions are sent
    // explicitly because processEvents() does not carry them out when no event loop is running,
    // and the tests check that objects are gone right afterwards.
    void finish() {
        clock->advance(10.0);
        Animator::shared().tick();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Window> window;
    std::unique_ptr<ViewController> presenter;
};

// Covers three senders, each with and without animation. The QPointers watch objects whose
// ownership has moved to the presenter, and turn null when those are destroyed.
TEST_F(ModalTest, AnyOfThePresenterThePresentedAndItsContentDismisses) {
    enum class Sender { Presenter, Container, Content };
    for (const Sender sender : {Sender::Presenter, Sender::Container, Sender::Content}) {
        for (const bool animated : {true, false}) {
            auto content = std::make_unique<ViewController>();
            QPointer<ViewController> inside = content.get();
            auto container = std::make_unique<NavigationController>(std::move(content));
            QPointer<ViewController> outside = container.get();
            presenter->presentModalViewControllerAnimated(std::move(container), animated);
            finish();
            ASSERT_EQ(presenter->modalViewController(), outside.data());
            QPointer<View> shown = outside->view();
            EXPECT_EQ(shown->superview(), window.get());
            EXPECT_EQ(shown->frame(), (Rect{0, 0, 320, 480}));

            ViewController* to = sender == Sender::Presenter   ? presenter.get()
                                 : sender == Sender::Container ? outside.data()
                                                               : inside.data();
            to->dismissModalViewControllerAnimated(animated);
            // The presenter forgets the modal controller at once, even while its view is still
            // sliding out.
            EXPECT_EQ(presenter->modalViewController(), nullptr);
            if (animated) {
                EXPECT_EQ(shown->superview(), window.get());  // sliding out
                // The frame is already the slide's end, one window height (480) down, although no
                // time has passed.
                EXPECT_EQ(shown->frame(), (Rect{0, 480, 320, 480}));
            }
            finish();
            EXPECT_TRUE(outside.isNull());
            EXPECT_TRUE(inside.isNull());
            EXPECT_TRUE(shown.isNull());
        }
    }
}

TEST_F(ModalTest, DismissingWithNothingPresentedDoesNothing) {
    presenter->dismissModalViewControllerAnimated(true);
    finish();
    EXPECT_EQ(presenter->view()->superview(), window.get());
}

// The clock stands still until finish(), so the dismissal starts before the first slide has ended
// and the presenter is freed before the second has.
TEST_F(ModalTest, APresenterFreedMidSlideTakesThePresentedScreenWithIt) {
    auto presented = std::make_unique<ViewController>();
    QPointer<ViewController> watched = presented.get();
    presenter->presentModalViewControllerAnimated(std::move(presented), true);
    QPointer<View> shown = watched->view();
    presenter->dismissModalViewControllerAnimated(true);
    presenter.reset();
    EXPECT_TRUE(watched.isNull());
    finish();  // the slide's end finds nothing to do
    // Either outcome will do: the view has been destroyed, or it lives on without a superview.
    EXPECT_TRUE(shown.isNull() || shown->superview() == nullptr);
}

}  // namespace
