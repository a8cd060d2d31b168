/*
 * Checks that a LogCapture receives what platform::log writes while it lives, and that the capture
 * around it receives the log again afterwards, even when a fatal assertion ends the inner scope.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "support/LogCapture.h"

namespace {

using test_support::LogCapture;

TEST(LogCapture, TakesTheLinesWhileItLivesAndPutsThePreviousSinkBack) {
    LogCapture outer;
    {
        LogCapture inner;
        platform::log(QStringLiteral("inside"));
        ASSERT_EQ(inner.lines().size(), 1);
        EXPECT_TRUE(inner.lines()[0].endsWith(QStringLiteral(" inside")));
        EXPECT_TRUE(inner.contains(QStringLiteral("insi")));
    }
    platform::log(QStringLiteral("after"));
    // A single line proves both halves: "inside" never reached the outer capture, and "after" did.
    ASSERT_EQ(outer.lines().size(), 1);
    EXPECT_TRUE(outer.lines()[0].endsWith(QStringLiteral(" after")));
}

// A failed assertion leaves its test at once; the capture must still give the log back.
TEST(LogCapture, AFailedAssertionInsideStillRestoresTheLog) {
    LogCapture outer;
    // The macro runs the block in a function of its own, so FAIL() returns only from there,
    // destroying inner on the way.
    EXPECT_FATAL_FAILURE(
        {
            LogCapture inner;
            FAIL() << "failing while the log is captured";
        },
        "failing while the log is captured");
    platform::log(QStringLiteral("after the failure"));
    ASSERT_EQ(outer.lines().size(), 1);
    EXPECT_TRUE(outer.lines()[0].endsWith(QStringLiteral(" after the failure")));
}

}  // namespace
