// Key texts: the word a key uses and the reading of a key as a number.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "retrieval/key_text.h"

namespace rx {
namespace {

TEST(ReadNumber, AcceptsTheNumberGrammar) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"10", 10.0f},       {"  9  ", 9.0f}, {"+7", 7.0f},     {"-2.5", -2.5f},  {"1.0", 1.0f},
        {".5", 0.5f},        {"3.", 3.0f},    {"1E3", 1000.0f}, {"2e-2", 0.02f},  {"1E+036", 1e36f},
        {"-1e-37", -1e-37f}, {"0.1", 0.1f},   {"007", 7.0f},    {"  -0  ", 0.0f}, {"1E00", 1.0f},
    };
    for (const Case& c : cases) {
        float value = -99.0f;
        EXPECT_TRUE(ReadNumber(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ReadNumber, RefusesEverythingElse) {
    const char* const cases[] = {
        "",    "   ", "1A",   "ABC",   "1.2.3", "..5",  ".",   "+",   "-",
        "E5",  "1E",  "1E+",  "1E37",  "1E-38", "1E99", "1 2", "1,5", "60-1",
        "--1", "+-1", "1e5e", "1E3.0", "\t1",   "0x10", "inf", "nan", "1E 3",
    };
    for (const char* text : cases) {
        float value = 42.0f;
        EXPECT_FALSE(ReadNumber(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, 42.0f) << text;
    }
}

TEST(ReadNumber, TextsOf38CharactersOrMoreAreText) {
    float value = 0;
    const std::string digits37(37, '1');
    EXPECT_TRUE(ReadNumber(digits37, value));
    EXPECT_FALSE(ReadNumber(digits37 + "1", value));
    // Blanks count towards the length: the limit is on the text as stored.
    EXPECT_FALSE(ReadNumber(std::string(36, ' ') + "12", value));
}

TEST(ReadNumber, ReadsToTheNearestSingleValue) {
    float a = 0, b = 0;
    // Decimal texts that single precision cannot tell apart give equal values.
    ASSERT_TRUE(ReadNumber("16777216", a));
    ASSERT_TRUE(ReadNumber("16777217", b));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(ReadNumber("0.3", a));
    EXPECT_EQ(a, 0.3f);
    EXPECT_NE(static_cast<double>(a), 0.3);
}

TEST(ReadNumber, ValuesBeyondTheRangeOfSinglePrecision) {
    float value = 0;
    // An exponent within limits with a long mantissa can leave the range.
    EXPECT_TRUE(ReadNumber("340E36", value));
    EXPECT_EQ(value, 3.4e38f);
    EXPECT_FALSE(ReadNumber("400E36", value));
    EXPECT_FALSE(ReadNumber("-400E36", value));
    // Too small for single precision reads as the nearest value it holds.
    ASSERT_TRUE(ReadNumber("0.0000000000001E-37", value));
    EXPECT_EQ(value, 0.0f);
    ASSERT_TRUE(ReadNumber("0.01E-37", value));
    EXPECT_GT(value, 0.0f);
    EXPECT_LT(value, FLT_MIN);
}

TEST(SelectWord, KeepsTheWordTheSelectorNames) {
    struct Case {
        const char* text;
        int selector;
        const char* result;
    };
    const Case cases[] = {
        {"JOHN SMITH", 0, "JOHN SMITH"},
        {"JOHN SMITH", 1, "JOHN"},
        {"JOHN SMITH", 2, "SMITH"},
        {"JOHN SMITH", 3, "SMITH"},
        {"JOHN SMITH", -1, "SMITH"},
        {"A B C", -2, "B"},
        {"A B C", -9, "A"},
        {"   ", 1, " "},
        {"   ", 0, "   "},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        EditText s;
        s.assign(c.text);
        SelectWord(s, c.selector);
        EXPECT_EQ(s.view(), c.result) << c.text << " / " << c.selector;
    }
}

} // namespace
} // namespace rx
