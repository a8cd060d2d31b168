// The decimal text conversion behind the store identifier.
#include <gtest/gtest.h>

#include "platform/TextConversion.h"

namespace {

// The table expects leading spaces and one sign to be accepted and reading to stop at the first
// other character, so "4 2" gives 4. No digits gives 0, and 99999999999 clamps to 2147483647
// instead of wrapping.
TEST(TextConversionTest, ReadsTheLeadingDecimalInteger) {
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"318604927", 318604927},
        {"  42", 42},
        {"+7", 7},
        {"-15", -15},
        {"0012", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
        {"4 2", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::intValue(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

}  // namespace
