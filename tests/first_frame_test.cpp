/*
 * Checks when work deferred by performAfterFirstFrame runs: after the first paint of a window that
 * is shown but not yet painted, otherwise on a later pass of the event loop. In no case does it
 * run inside the call itself. The tests turn the loop with qWaitFor or processEvents and compare
 * flags or paint counts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/FirstFrame.h"

namespace {

// A top-level window that counts its paints.
class CountingWindow : public QWidget {
public:
    CountingWindow() { resize(120, 80); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* /*event*/) override { ++paints; }
};

TEST(FirstFrame, WithoutAWaitingWindowTheCallRunsOnALaterPass) {
    bool ran = false;
    platform::performAfterFirstFrame([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 2000));
}

TEST(FirstFrame, AShownWindowIsPaintedFirst) {
    CountingWindow window;
    window.show();
    std::vector<int> paintsWhenRun;
    platform::performAfterFirstFrame([&] { paintsWhenRun.push_back(window.paints); });
    // The minus sign marks the second call. If the window was painted once, the vector reads 1,
    // -1; swapped calls would give -1, 1, and a paint between them different amounts.
    platform::performAfterFirstFrame([&] { paintsWhenRun.push_back(-window.paints); });
    EXPECT_TRUE(paintsWhenRun.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintsWhenRun.size() == 2; }, 2000));
    ASSERT_GE(paintsWhenRun[0], 1);
    EXPECT_EQ(paintsWhenRun[1], -paintsWhenRun[0]);  // in the order asked for
}

TEST(FirstFrame, AnAlreadyPaintedWindowHoldsNothingBack) {
    CountingWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Exposed does not yet mean painted, so the paint count is awaited as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > 0; }, 2000));
    bool ran = false;
    platform::performAfterFirstFrame([&] { ran = true; });
    EXPECT_FALSE(ran);
    // One pass, as with no window at all: no paint is awaited.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST(FirstFrame, ADestroyedContextCancelsTheCall) {
    CountingWindow window;
    window.show();
    bool ran = false;
    bool laterRan = false;
    auto context = std::make_unique<QObject>();
    platform::performAfterFirstFrame([&] { ran = true; }, context.get());
    // Asked for after the cancelled call and without a context, so once it has run, the first
    // one's turn has passed.
    platform::performAfterFirstFrame([&] { laterRan = true; });
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterRan; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
