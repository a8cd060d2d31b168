#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include "platform/FontWarmUp.h"

namespace {

// Given up before the application is ready (help, a bad argument): the thread ends without
// touching Qt, and the destructor does not hang waiting for it.
TEST(FontWarmUp, StopsWhenGivenUpBeforeTheApplicationIsReady) {
    for (int i = 0; i < 20; ++i) platform::FontWarmUp warmUp;
    SUCCEED();
}

// Reading Qt's database on the thread leaves it in place for the main thread, whatever the
// order in which the two get to it.
TEST(FontWarmUp, TheDatabaseIsSharedWithTheMainThread) {
    QStringList seenHere;
    {
        platform::FontWarmUp warmUp;
        warmUp.applicationReady();
        seenHere = QFontDatabase::families();
    }
    EXPECT_FALSE(seenHere.isEmpty());
    EXPECT_EQ(QFontDatabase::families(), seenHere);
}

}  // namespace
