// Capitals and the order of texts for the letters of code page 437: the
// folding table, the order of accented letters beside their base letters, and
// the proof that texts of codes 32 to 122 compare exactly as by their codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "retrieval/sort.h"
#include "storage/far_pool.h"
#include "storage/letters.h"
#include "storage/record_search.h"

namespace rx {
namespace {

using Strings = std::vector<std::string>;

TEST(Letters, SmallLettersFoldToTheCapitalsCodePage437Has) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"abc xyz", "ABC XYZ"},
        // é ü ñ ä ö å æ ç
        {"\x82\x81\xA4\x84\x94\x86\x91\x87", "\x90\x9A\xA5\x8E\x99\x8F\x92\x80"},
        // Capitals stay; á, è, ß and ÿ have no capital in the code page.
        {"\x90\x9A\xA5\x8E\x99\x8F\x92\x80", "\x90\x9A\xA5\x8E\x99\x8F\x92\x80"},
        {"\xA0\x8A\xE1\x98", "\xA0\x8A\xE1\x98"},
        {"`{|}~\x7F\xAB\x9C", "`{|}~\x7F\xAB\x9C"},
    };
    for (const auto& c : cases) {
        EditText text;
        text.assign(c.in);
        UpcaseText(text);
        EXPECT_EQ(std::string(text.view()), c.out) << c.in;
    }
}

TEST(Letters, AccentedLettersSortBesideTheirBaseLetter) {
    // Each text comes before every text after it (texts in capitals, as the
    // sort and the selection compare them).
    const std::vector<Strings> orders = {
        // E, É, then longer texts of E, then F.
        {"E", "\x90", "EA",
         "\x90"
         "B",
         "EC", "F"},
        // ÉMOND, ÖBERG and áBEL among the capitals, not after Z.
        {"\xA0"
         "BEL",
         "ADAMS",
         "\x90"
         "MOND",
         "EVANS",
         "\x99"
         "BERG",
         "OTT", "ZED"},
        // ß as SS: STRASSE, then STRAßE (same letters, ß has the higher code), then STRAT.
        {"STRAS", "STRASSE",
         "STRA\xE1"
         "E",
         "STRAT"},
        // Æ as AE; Ñ with N.
        {"ADA",
         "\x92"
         "GIR",
         "AF", "NU",
         "\xA5"
         "U",
         "NV"},
        // ½ and £ after the letters, by code.
        {"Z", "\x9C", "\xAB"},
        // Texts differing only in accents: by code (E 45h, É 90h, ê 88h... in capitals Ä 8Eh).
        {"MULLER", "M\x9A"
                   "LLER"},
    };
    for (const Strings& order : orders) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            for (std::size_t j = 0; j < order.size(); ++j) {
                const int o = TextOrder(order[i], order[j]);
                EXPECT_EQ(o < 0, i < j) << order[i] << " / " << order[j];
                EXPECT_EQ(o == 0, i == j) << order[i] << " / " << order[j];
                EXPECT_EQ(KeyBefore(order[i], order[j]), i < j) << order[i] << " / " << order[j];
            }
        }
    }
}

TEST(Letters, SelectionComparesOverTheCommonLetters) {
    using Op = CompareOp;
    const struct {
        std::string a, b;
        Op op;
        bool result;
    } cases[] = {
        {"\x90"
         "MOND",
         "EVANS", Op::Less, true}, // É with E, before V
        {"\x90"
         "MOND",
         "F", Op::Less, true},
        {"\x90"
         "MOND",
         "E", Op::Greater, true}, // É after E: accents differ
        {"\x90"
         "MOND",
         "\x90", Op::Equal, true}, // a common prefix, accents included
        {"EMOND",
         "\x90"
         "MOND",
         Op::Equal, false},
        {"EMOND",
         "\x90"
         "MOND",
         Op::Less, true},
        {"STRA\xE1"
         "E",
         "STRASS", Op::Greater, true}, // ß as SS, then by code
        {"STRA\xE1"
         "E",
         "STRA\xE1", Op::Equal, true},
        {"STRA\xE1", "STRAS", Op::Greater, true},
        {"\xAB", "Z", Op::Greater, true},
        {"", "\x90", Op::Greater, true}, // an empty text as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << '"' << c.a << "\" op " << static_cast<int>(c.op) << " \"" << c.b << '"');
        EXPECT_EQ(CompareText(c.a, c.b, c.op), c.result);
    }
}

// The order of codes, as texts of codes 32 to 122 were always compared.
bool CodeCompare(const std::string& a, const std::string& b, CompareOp op) {
    const std::size_t m = std::min(a.size(), b.size());
    if (m == 0)
        return op == CompareOp::Greater || op == CompareOp::GreaterEqual ||
               op == CompareOp::NotEqual;
    const int d = a.compare(0, m, b, 0, m);
    switch (op) {
    case CompareOp::Equal:
        return d == 0;
    case CompareOp::Less:
        return d < 0;
    case CompareOp::Greater:
        return d > 0;
    case CompareOp::NotEqual:
        return d != 0;
    case CompareOp::LessEqual:
        return d <= 0;
    case CompareOp::GreaterEqual:
        return d >= 0;
    }
    return false;
}

TEST(Letters, TextsOfCodes32To122CompareByTheirCodes) {
    // Every text of up to two characters over a spread of the typed set, of
    // three over the bounds of its ranges, and random longer texts over all of
    // it: UpcaseText, the selection's comparison and the sort's order give
    // what the codes give.
    Strings texts = {""};
    const auto extend = [&texts](const std::string& alphabet, std::size_t length) {
        const std::size_t from = texts.size();
        for (std::size_t i = 0; i < from; ++i)
            if (texts[i].size() == length - 1 &&
                texts[i].find_first_not_of(alphabet) == std::string::npos)
                for (char c : alphabet) texts.push_back(texts[i] + c);
    };
    extend(" !09:@AEMSZ[`aesz", 1);
    extend(" !09:@AEMSZ[`aesz", 2);
    extend(" 0AZ[`az", 3);
    unsigned seed = 2026;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int k = 0; k < 300; ++k) {
        std::string t(1 + next() % 12, ' ');
        for (char& c : t) c = static_cast<char>(32 + next() % 91);
        texts.push_back(t);
        t[next() % t.size()] = static_cast<char>(32 + next() % 91);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        EditText up;
        up.assign(t);
        UpcaseText(up);
        std::string expected = t;
        for (char& c : expected)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
        ASSERT_EQ(std::string(up.view()), expected.substr(0, 40));
    }
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            const int codes = a.compare(b);
            ASSERT_EQ(TextOrder(a, b) < 0, codes < 0) << a << " / " << b;
            ASSERT_EQ(TextOrder(a, b) == 0, codes == 0) << a << " / " << b;
            for (int op = 0; op <= 5; ++op)
                ASSERT_EQ(CompareText(a, b, static_cast<CompareOp>(op)),
                          CodeCompare(a, b, static_cast<CompareOp>(op)))
                    << a << " op " << op << " " << b;
        }
    }
}

} // namespace
} // namespace rx
