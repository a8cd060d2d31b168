/*
 * Runs parseJsonDocument and isValidUtf8 over tables of named inputs, with nlohmann's own parser
 * as the reference for texts that must be accepted. Each table row becomes a test of its own
 * through GoogleTest's parameterised suites, so a row can be added without touching the test
 * bodies. Plain tests cover whether numbers keep their signed, unsigned or floating kind, and how
 * nesting behaves at the limit and far beyond it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Json.h"

namespace {

using platform::isValidUtf8;
using platform::parseJsonDocument;

// The text is a std::string so that it can hold NUL bytes. The name becomes part of the test's
// name, so it must be unique within its table and use only letters, digits or underscores.
struct JsonCase {
    const char* name;
    std::string text;
};

class JsonAccepted : public ::testing::TestWithParam<JsonCase> {};
class JsonRejected : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonAccepted, GivesTheValue) {
    const auto value = parseJsonDocument(GetParam().text);
    // Reading an empty optional is undefined, so this has to stop the test before the comparison.
    // nlohmann's equality treats 1 and 1.0 as equal, so this test alone does not notice a changed
    // number kind.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, nlohmann::json::parse(GetParam().text));
}

TEST_P(JsonRejected, GivesNoValue) {
    EXPECT_FALSE(parseJsonDocument(GetParam().text).has_value());
}

std::string nameOf(const ::testing::TestParamInfo<JsonCase>& info) {
    return info.param.name;
}

// The repeated name must read as {"a":2,"b":0}. The 2000 brackets are string content, so that text
// nests only one level deep. 18446744073709551616 is 2^64, one more than an unsigned 64-bit
// integer holds, and must still be accepted.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonAccepted,
    ::testing::Values(JsonCase{"EmptyObject", "{}"}, JsonCase{"EmptyArray", "[]"},
                      JsonCase{"Nested", R"({"a":[1,-0,2.5e3,1E-2,true,false,null,{"b":"c"}]})"},
                      JsonCase{"Escapes", R"(["\u0041\n\t\"\\\/\ud83d\ude00"])"},
                      JsonCase{"Utf8Text", "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]"},
                      JsonCase{"SurroundingWhitespace", " \t\r\n[1] \n"},
                      JsonCase{"BracketsInsideStrings", "[\"" + std::string(2000, '[') + "\"]"},
                      JsonCase{"EscapedNul", R"(["a\u0000b"])"},
                      JsonCase{"RepeatedNameKeepsTheLast", R"({"a":1,"b":0,"a":2})"},
                      JsonCase{"IntegersBeyond64Bits",
                               "[18446744073709551616,-9223372036854775809,1e2]"}),
    nameOf);

// Rows with a NUL pass their length explicitly, because a string built from a bare literal ends at
// the first NUL: "[1]\0xyz" would shrink to the valid "[1]" and the row would test nothing. The
// length counts the NUL, here 3 + 1 + 3 = 7. TooDeep closes every bracket it opens, so its depth
// is the only reason to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonRejected,
    ::testing::Values(
        JsonCase{"Empty", ""}, JsonCase{"Blank", " \n"}, JsonCase{"TopLevelString", "\"text\""},
        JsonCase{"TopLevelNumber", "42"}, JsonCase{"TopLevelTrue", "true"},
        JsonCase{"TopLevelNull", "null"}, JsonCase{"RawTabInString", "[\"a\tb\"]"},
        JsonCase{"RawNewlineInString", "[\"a\nb\"]"},
        JsonCase{"RawNulInString", std::string("[\"a\0b\"]", 7)},
        JsonCase{"HexEscape", R"(["\x41"])"}, JsonCase{"UnknownEscape", R"(["\a"])"},
        JsonCase{"LoneSurrogateEscape", R"(["\ud800"])"}, JsonCase{"TrailingDot", "[1.]"},
        JsonCase{"LeadingDot", "[.5]"}, JsonCase{"LeadingZero", "[01]"},
        JsonCase{"PlusSign", "[+1]"}, JsonCase{"HexNumber", "[0x10]"}, JsonCase{"NaN", "[NaN]"},
        JsonCase{"Infinity", "[Infinity]"}, JsonCase{"MinusInfinity", "[-Infinity]"},
        JsonCase{"LineComment", "// note\n[]"}, JsonCase{"BlockComment", "[/* note */]"},
        JsonCase{"TrailingCommaArray", "[1,]"}, JsonCase{"TrailingCommaObject", R"({"a":1,})"},
        JsonCase{"SingleQuotes", "['a']"}, JsonCase{"UnquotedKey", "{a:1}"},
        JsonCase{"TrailingGarbage", "[] x"}, JsonCase{"TwoDocuments", "[][]"},
        JsonCase{"Unclosed", R"({"a":[1)"}, JsonCase{"ByteOrderMark", "\xEF\xBB\xBF[]"},
        JsonCase{"InvalidUtf8InString", "[\"\xFF\"]"},
        JsonCase{"NulAfterObject", std::string("{\"a\":1}\0", 8)},
        JsonCase{"NulThenGarbage", std::string("[1]\0xyz", 7)},
        JsonCase{"NulThenWhitespace", std::string("[1]\0 ", 5)},
        JsonCase{"NulBeforeValue", std::string("\0[1]", 4)},
        JsonCase{"NulAfterLongInteger", std::string("[123456789012345678901234567890]\0", 33)},
        JsonCase{"LoneLowSurrogateEscape", R"(["\udc00"])"},
        JsonCase{"NumberOutOfRange", "[1e400]"}, JsonCase{"OverlongUtf8InString", "[\"\xC0\xAF\"]"},
        JsonCase{"TooDeep", std::string(platform::maximumJsonNesting + 1, '[') +
                                std::string(platform::maximumJsonNesting + 1, ']')}),
    nameOf);

// The value carries the same kinds of number as nlohmann's own reading, which receivers test with
// is_number_unsigned() and friends.
bool sameKinds(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameKinds(a[i], b[i])) return false;
        }
    }
    if (a.is_object()) {
        // The sizes are already known to be equal, so finding each of a's names in b is enough to
        // show that the names match. contains() must come first, since operator[] on a const
        // object requires the name to exist.
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key()) || !sameKinds(it.value(), b[it.key()])) return false;
        }
    }
    return true;
}

TEST(Json, NumbersKeepTheirKinds) {
    // The long integers sit on both sides of the 64-bit limits: 18446744073709551615 is the
    // largest unsigned value and -9223372036854775808 the smallest signed one, while the next
    // integer beyond either is read as floating point. 1e-400 is too small for a double and
    // becomes zero, unlike 1e400, which is rejected.
    const std::string text =
        R"({"n":[0,1,-1,1.0,1e2,-0.0,18446744073709551615,9223372036854775808,)"
        R"(-9223372036854775808,-9223372036854775809,18446744073709551616,1e-400],"o":{"x":true}})";
    const auto value = parseJsonDocument(text);
    ASSERT_TRUE(value.has_value());
    const auto expected = nlohmann::json::parse(text);
    EXPECT_TRUE(sameKinds(*value, expected));
    // sameKinds compares no scalar values, so the printed text does that. It also tells -0.0 from
    // 0.0, which compare equal as numbers.
    EXPECT_EQ(value->dump(), expected.dump());
}

TEST(Json, NestingUpToTheLimitIsRead) {
    const int depth = platform::maximumJsonNesting;
    const auto value = parseJsonDocument(std::string(static_cast<std::size_t>(depth), '[') +
                                         std::string(static_cast<std::size_t>(depth), ']'));
    EXPECT_TRUE(value.has_value());
}

TEST(Json, HugeNestingIsRejectedWithoutCrashing) {
    // Well past what a recursive reader survives on a default stack.
    const std::size_t depth = 1'000'000;
    EXPECT_FALSE(parseJsonDocument(std::string(depth, '[') + std::string(depth, ']')));
    EXPECT_FALSE(parseJsonDocument(std::string(depth, '[')));
    std::string objects;
    // Gives 100,000 objects, each opened inside the one before and none of them closed.
    for (std::size_t i = 0; i < depth / 10; ++i) objects += "{\"a\":";
    EXPECT_FALSE(parseJsonDocument(objects));
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

class Utf8Validation : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validation, FollowsRfc3629) {
    EXPECT_EQ(isValidUtf8(GetParam().bytes), GetParam().valid);
}

// Several rows are neighbours across a limit: F4 8F BF BF is U+10FFFF and F4 90 80 80 would be one
// higher; ED 9F BF is U+D7FF and ED A0 80 would be the first surrogate. The overlong rows spell a
// code point in more bytes than it needs.
INSTANTIATE_TEST_SUITE_P(
    Json, Utf8Validation,
    ::testing::Values(
        Utf8Case{"Empty", "", true}, Utf8Case{"Ascii", "abc{}", true},
        Utf8Case{"TwoBytes", "\xC3\xA9", true}, Utf8Case{"ThreeBytes", "\xE2\x82\xAC", true},
        Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", true},
        Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", true},
        Utf8Case{"BeforeSurrogates", "\xED\x9F\xBF", true},
        Utf8Case{"LoneContinuation", "\x80", false}, Utf8Case{"OverlongNul", "\xC0\x80", false},
        Utf8Case{"OverlongTwoBytes", "\xC1\xBF", false},
        Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
        Utf8Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false},
        Utf8Case{"Surrogate", "\xED\xA0\x80", false},
        Utf8Case{"AboveLastCodePoint", "\xF4\x90\x80\x80", false},
        Utf8Case{"FiveByteLead", "\xF8\x88\x80\x80\x80", false},
        Utf8Case{"TruncatedTwo", "a\xC3", false}, Utf8Case{"TruncatedThree", "\xE2\x82", false},
        Utf8Case{"BadContinuation", "\xE2\x28\xA1", false}, Utf8Case{"Ff", "\xFF", false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
