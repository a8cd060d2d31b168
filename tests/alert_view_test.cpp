/*
 * Drives real alerts with mouse, key and close input and checks what their delegate is told. The
 * fixture shows a window, show() puts an alert over it, and the tests answer through click(),
 * Escape or close(). RecordingDelegate keeps the pairs of alert and index in the order they
 * arrive, and the tests compare that list. An answered alert is deleted a little later, so tests
 * hold it in a QPointer and waitUntilGone() watches that pointer turn null.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/AlertView.h"
#include "platform/Window.h"
#include "support/QtPrinters.h"
#include "support/WindowInput.h"

namespace {

using platform::AlertView;

class RecordingDelegate : public platform::AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override {
        answers.push_back({alertView, buttonIndex});
    }
    // The alert is only compared and printed as an address, so an answer may outlive the alert it
    // names.
    struct Answer {
        AlertView* alert;
        int index;
        bool operator==(const Answer&) const = default;
        friend void PrintTo(const Answer& a, std::ostream* out) {
            *out << "{alert " << a.alert << ", index " << a.index << "}";
        }
    };
    std::vector<Answer> answers;
};

class AlertViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window goes first and takes any alert that is still its child along. No event loop runs
    // between tests, so pending deferred deletes are run here by hand.
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QPointer<AlertView> show(const QStringList& others = {QStringLiteral("YES")}) {
        QPointer<AlertView> alert =
            AlertView::show(QStringLiteral("Title"), QStringLiteral("one\ntwo"), delegate,
                            QStringLiteral("Later"), others);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(alert));
        return alert;
    }
    // The ASSERT leaves only this helper when the index has no button; the calling test goes on.
    static void click(AlertView* alert, int index) {
        QAbstractButton* button = alert->buttonAtIndex(index);
        ASSERT_NE(button, nullptr);
        test_support::click(button, QRectF(button->rect()).center());
    }
    // Flushes deferred deletes before each look at the pointer. The reference matters: the lambda
    // must watch the caller's own QPointer.
    static bool waitUntilGone(const QPointer<AlertView>& alert) {
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return alert.isNull();
            },
            5000);
    }

    std::unique_ptr<platform::Window> window =
        std::make_unique<platform::Window>(platform::Rect{0, 0, 320, 480});
    // This is the test's strong reference; one test drops it while an alert is still up.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AlertViewTest, StandsOverTheWindowWithoutBlockingTheLoop) {
    const QPointer<AlertView> alert = show();
    // show() returned with the alert up: nothing waited for an answer.
    ASSERT_FALSE(alert.isNull());
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->parentWidget(), window.get());
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->title(), "Title");
    EXPECT_EQ(alert->message(), "one\ntwo");
    EXPECT_TRUE(delegate->answers.empty());
}

TEST_F(AlertViewTest, EachButtonAnswersWithItsOwnIndexWhereverTheDesktopPutsIt) {
    // An answer ends its alert, so each index needs a fresh one. "Later" plus two others makes
    // three buttons, 0 to 2, and index 3 gives null.
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        delegate->answers.clear();
        const QPointer<AlertView> alert = show({QStringLiteral("YES"), QStringLiteral("Maybe")});
        ASSERT_EQ(alert->numberOfButtons(), 3);
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "Later");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "YES");
        EXPECT_EQ(alert->buttonTitleAtIndex(2), "Maybe");
        EXPECT_EQ(alert->buttonAtIndex(3), nullptr);
        // Copied before the click, because the QPointer may already be null when the answers are
        // compared.
        AlertView* const answered = alert;
        click(alert, index);
        EXPECT_EQ(delegate->answers, (std::vector<RecordingDelegate::Answer>{{answered, index}}));
        EXPECT_TRUE(waitUntilGone(alert));
    }
}

TEST_F(AlertViewTest, EscapeAndClosingTheWindowAnswerTheCancelButton) {
    QPointer<AlertView> alert = show();
    AlertView* answered = alert;
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_EQ(delegate->answers, (std::vector<RecordingDelegate::Answer>{{answered, 0}}));
    EXPECT_TRUE(waitUntilGone(alert));

    delegate->answers.clear();
    alert = show();
    answered = alert;
    // Unlike Escape this sends no key, only a close event, yet it must count as index 0 as well.
    alert->close();
    EXPECT_EQ(delegate->answers, (std::vector<RecordingDelegate::Answer>{{answered, 0}}));
    EXPECT_TRUE(waitUntilGone(alert));
}

TEST_F(AlertViewTest, SeveralStandAtOnceAndTheNewestTakesTheInput) {
    AlertView* const first = show();
    AlertView* const second = show();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // The newer alert blocks this one, so the click is lost. Once the second is answered the first
    // takes input again, which gives the order second, first.
    click(first, 1);
    EXPECT_TRUE(delegate->answers.empty());
    click(second, 1);
    click(first, 0);
    EXPECT_EQ(delegate->answers, (std::vector<RecordingDelegate::Answer>{{second, 1}, {first, 0}}));
}

TEST_F(AlertViewTest, AnAnswerAfterTheDelegateWentReachesNobody) {
    const QPointer<AlertView> alert = show();
    std::weak_ptr<RecordingDelegate> gone = delegate;
    // That was the last strong reference. The expired() check shows that the open alert does not
    // keep its delegate alive, and the alert must still go away after the click.
    delegate.reset();
    click(alert, 1);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(waitUntilGone(alert));
}

TEST_F(AlertViewTest, WithoutAWindowItStandsAlone) {
    window.reset();
    const QPointer<AlertView> alert = show();
    ASSERT_FALSE(alert.isNull());
    EXPECT_EQ(alert->parentWidget(), nullptr);
    AlertView* const answered = alert;
    click(alert, 1);
    EXPECT_EQ(delegate->answers, (std::vector<RecordingDelegate::Answer>{{answered, 1}}));
    EXPECT_TRUE(waitUntilGone(alert));
}

}  // namespace
