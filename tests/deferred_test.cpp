/*
 * Checks that deferred calls wait for the event loop, keep their order, respect their delay and
 * are dropped with their context object. Each test schedules lambdas that write to local
 * variables, then runs the loop until they change or a time limit passes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/Deferred.h"

namespace {

TEST(Deferred, PerformLaterRunsOnALaterPassInOrder) {
    std::vector<int> ran;
    platform::performLater([&] { ran.push_back(1); });
    platform::performLater([&] { ran.push_back(2); });
    // Nothing has run the event loop yet, so a call made straight from performLater would show up
    // here.
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 2000));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(Deferred, PerformLaterFromAnEventHandlerWaitsForTheNextPass) {
    bool outer = false;
    bool inner = false;
    platform::performLater([&] {
        outer = true;
        platform::performLater([&] { inner = true; });
    });
    // One pass delivers what was posted before it, not what it posted itself.
    while (!outer) QCoreApplication::processEvents();
    EXPECT_FALSE(inner);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inner; }, 2000));
}

TEST(Deferred, DestroyedContextCancelsTheCall) {
    bool ran = false;
    bool guardRan = false;
    auto context = std::make_unique<QObject>();
    platform::performLater([&] { ran = true; }, context.get());
    platform::performAfterDelay(
        0.01, [&] { ran = true; }, context.get());
    // Destroyed before the loop runs, while both calls are still pending.
    context.reset();
    // Has no context and is due at 50 ms, after the cancelled 10 ms call; once it fires, both
    // others have had their chance to run.
    platform::performAfterDelay(0.05, [&] { guardRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return guardRan; }, 2000));
    EXPECT_FALSE(ran);
}

TEST(Deferred, PerformAfterDelayWaitsTheDelay) {
    QElapsedTimer clock;
    clock.start();
    // -1 means not fired, since an elapsed time can't be negative.
    qint64 firedAfter = -1;
    platform::performAfterDelay(0.2, [&] { firedAfter = clock.elapsed(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(firedAfter, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firedAfter >= 0; }, 3000));
    // 0.2 s is 200 ms; one less is allowed because elapsed() counts whole milliseconds.
    EXPECT_GE(firedAfter, 199);
}

}  // namespace
