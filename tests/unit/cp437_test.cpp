// The UTF-8 form of program text: decoding what a file brings in, and every
// CP437 byte coming back as itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace rx {
namespace {

TEST(Cp437Test, DecodesWellFormedUtf8AndRefusesEverythingElse) {
    struct Case {
        const char* bytes;
        int32_t cp;          // -1: refused
        std::size_t advance; // bytes taken; 0 when refused
    };
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x94\x80", 0x2500, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\x80", -1, 0},             // a stray continuation byte
        {"\xC0\x80", -1, 0},         // over-long forms
        {"\xE0\x80\xAF", -1, 0},     //
        {"\xF0\x8F\xBF\xBF", -1, 0}, //
        {"\xED\xA0\x80", -1, 0},     // a surrogate
        {"\xF4\x90\x80\x80", -1, 0}, // beyond U+10FFFF
        {"\xC3\x28", -1, 0},         // not a continuation byte
        {"\xE2\x94", -1, 0},         // cut short by the end
        {"\xFF", -1, 0},
    };
    for (const Case& c : cases) {
        const std::string text = c.bytes;
        std::size_t i = 0;
        EXPECT_EQ(DecodeUtf8At(text, i), c.cp) << text;
        EXPECT_EQ(i, c.advance) << text;
    }
}

TEST(Cp437Test, EveryByteButZeroComesBackFromItsUtf8Form) {
    for (int b = 1; b < 256; ++b) {
        const std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(b)));
        std::size_t i = 0;
        const int32_t cp = DecodeUtf8At(utf8, i);
        EXPECT_EQ(i, utf8.size()) << b;
        ASSERT_GE(cp, 0) << b;
        EXPECT_EQ(UnicodeToCp437(static_cast<char32_t>(cp)), b) << b;
    }
}

} // namespace
} // namespace rx
