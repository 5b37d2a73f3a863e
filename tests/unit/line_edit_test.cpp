// EditLine: every key of the box, the modes, the terminators and the result.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/line_edit.h"
#include "screen/screen_image.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::Ch;
using test::Ext;
using test::kBack;
using test::kEnter;
using test::kEsc;
using test::Key;

// A key typing the CP437 byte b.
constexpr Key Byte(uint8_t b) {
    // The second member, the extended code, stays 0, so the byte reaches the input box as a typed
    // character even above 127, for example 0x82.
    return {b, 0};
}

// What one run of the box gave back: how the input ended, the text left in the box, and the
// extended code reported with the ending.
struct Outcome {
    EditResult result;
    std::string text;
    uint8_t lastExtended;
};

class LineEditTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(test::StartUp()); }

    // Runs one whole input. The screen is painted, all keys are queued, EditLine consumes them,
    // and the results are copied out. The keys must therefore include one that ends the input. By
    // default the box has 8 cells, takes codes 32 to 122 and has no extra terminators.
    Outcome Edit(const std::string& initial, std::initializer_list<Key> keys, int maxLength = 8,
                 ByteSet valid = ByteRange(32, 122), ByteSet terminators = {}) {
        ClearScreen();
        // The box is row 5 from column 10, one cell per character: a maxLength of 8 paints columns
        // 10 to 17. Attribute 4 is what the tests expect to find in these cells again after the
        // input.
        PaintArea(5, 10, 5, 10 + maxLength - 1, 4);
        // Gives row 23 known contents, so that a test can tell whether a message shown there has
        // put back what it covered.
        ShowField(kRow23.size(), kRow23, 23, 2);
        for (Key k : keys) HeadlessPushKey(k.ch, k.ext);
        HeadlessSetExhaustedLimit(0);
        EditText text;
        text.assign(initial);
        // Value-initialised, so lastExtended starts at 0 and the tables can expect 0 for endings
        // without an extended code.
        Outcome o{};
        EditLine({.valid = valid,
                  .row = 5,
                  .column = 10,
                  .maxLength = maxLength,
                  .width = maxLength,
                  .terminators = terminators},
                 text, o.result, o.lastExtended);
        // The text is copied into a string because the EditText is local to this call.
        o.text = std::string(text.view());
        // A key left over means that the input ended earlier than the case intended, which the
        // text alone might not reveal.
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        return o;
    }
    test::TestHome home;
    static constexpr std::string_view kRow23 = "what row 23 held";
};

TEST_F(LineEditTest, KeysOfTheBox) {
    struct Case {
        const char* what;
        std::string initial;
        // An initializer_list only refers to its keys. They live as long as the table because each
        // case is built in place by aggregate initialisation; a Case copied into a longer-lived
        // container would be left with dangling keys.
        std::initializer_list<Key> keys;
        int maxLength;
        std::string text;
    };
    // The cursor stays on the last cell after filling it, which explains several results. In 3
    // cells, a, b, c, d gives "abd", because d overwrites c; in insert mode the x typed there is
    // dropped and "abc" remains. Del and Backspace close the gap by moving the rest left.
    const Case cases[] = {
        {"typing", "", {Ch('a'), Ch('b'), Ch('c'), kEnter}, 8, "abc"},
        {"overwrite", "abc", {Ch('X'), kEnter}, 8, "Xbc"},
        {"one cell: a second digit replaces the first", "", {Ch('1'), Ch('2'), kEnter}, 1, "2"},
        {"insert in the middle",
         "abcd",
         {Ext(Scan::Right), Ext(Scan::Ins), Ch('X'), kEnter},
         8,
         "aXbcd"},
        {"insert pushes the last character out",
         "abcde",
         {Ext(Scan::Ins), Ch('X'), kEnter},
         5,
         "Xabcd"},
        {"insert on the last cell is ignored",
         "",
         {Ch('a'), Ch('b'), Ch('c'), Ext(Scan::Ins), Ch('x'), kEnter},
         3,
         "abc"},
        {"typing stops on the last cell",
         "",
         {Ch('a'), Ch('b'), Ch('c'), Ch('d'), kEnter},
         3,
         "abd"},
        {"backspace at the end", "abc", {Ext(Scan::End), kBack, kEnter}, 8, "ab"},
        {"backspace on the first cell deletes it", "abc", {kBack, kEnter}, 8, "bc"},
        {"del", "abc", {Ext(Scan::Right), Ext(Scan::Del), kEnter}, 8, "ac"},
        {"del on a full box blanks the last cell",
         "abc",
         {Ext(Scan::End), Ext(Scan::Del), kEnter},
         3,
         "ab"},
        {"left stops at the first cell",
         "abc",
         {Ext(Scan::Left), Ext(Scan::Left), Ch('Z'), kEnter},
         8,
         "Zbc"},
        {"right stops at the last cell",
         "ab",
         {Ext(Scan::Right), Ext(Scan::Right), Ext(Scan::Right), Ch('Z'), kEnter},
         3,
         "abZ"},
        {"home", "abc", {Ext(Scan::End), Ext(Scan::Home), Ch('Z'), kEnter}, 8, "Zbc"},
        {"end goes after the last character",
         "ab d",
         {Ext(Scan::End), Ch('e'), kEnter},
         8,
         "ab de"},
        {"end on a blank box lands on cell 2", "", {Ext(Scan::End), Ch('q'), kEnter}, 8, " q"},
        {"leading blanks stay, trailing ones go", "  ab  ", {kEnter}, 8, "  ab"},
        {"an all-blank box returns nothing", "   ", {kEnter}, 8, ""},
        {"characters outside the set are ignored",
         "",
         {Ch('a'), Ch('{'), Ch('b'), kEnter},
         8,
         "ab"},
        {"initial text longer than the box is cut", "abcdefghij", {kEnter}, 4, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = Edit(c.initial, c.keys, c.maxLength);
        EXPECT_EQ(o.result, EditResult::Enter);
        EXPECT_EQ(o.text, c.text);
    }
    // The count covers all the cases together, since nothing resets it between the runs of Edit.
    EXPECT_EQ(HeadlessBellCount(), 0) << "no key of the box rings";
}

TEST_F(LineEditTest, HowTheInputEnds) {
    // Terminators are a set indexed by scan code; a key in it ends the input with
    // EditResult::Terminator.
    ByteSet f10;
    f10.set(Scan::F10);
    ByteSet up;
    up.set(Scan::Up);
    struct Case {
        const char* what;
        std::initializer_list<Key> keys;
        ByteSet terminators;
        EditResult result;
        uint8_t lastExtended;
        std::string text;
    };
    // Enter and Down share one result, so only lastExtended tells them apart: 0 against
    // Scan::Down. In the final case F5 and PgDn are ignored and the code is still 0 at Enter, so
    // it belongs to the key that ended the input, not to the last extended key pressed.
    const Case cases[] = {
        {"Enter", {Ch('a'), kEnter}, {}, EditResult::Enter, 0, "a"},
        {"Down", {Ch('a'), Ext(Scan::Down)}, {}, EditResult::Enter, Scan::Down, "a"},
        {"Up", {Ch('a'), Ext(Scan::Up)}, {}, EditResult::Up, Scan::Up, "a"},
        {"Esc keeps the typed text", {Ch('a'), Ch('b'), kEsc}, {}, EditResult::Esc, 0, "ab"},
        {"F10 terminator", {Ch('a'), Ext(Scan::F10)}, f10, EditResult::Terminator, Scan::F10, "a"},
        {"Up as terminator wins over Up",
         {Ext(Scan::Up)},
         up,
         EditResult::Terminator,
         Scan::Up,
         ""},
        {"other extended keys do nothing",
         {Ext(Scan::F5), Ext(Scan::PgDn), kEnter},
         f10,
         EditResult::Enter,
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = Edit("", c.keys, 8, ByteRange(32, 122), c.terminators);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.lastExtended, c.lastExtended);
        EXPECT_EQ(o.text, c.text);
    }
}

TEST_F(LineEditTest, AValueTakesEveryCharacterAListCanHold) {
    // é ü { ~ « ß ½ ÿ-space: typed into a value as their bytes; a name takes
    // only the keyboard's 32 to 122, silently, as before.
    const std::initializer_list<Key> keys = {Byte(0x82), Byte(0x81), Ch('{'),    Ch('~'),
                                             Byte(0xAE), Byte(0xE1), Byte(0xAB), Byte(0xFF),
                                             Ch('x'),    kEnter};
    // The box gets 12 cells because the nine characters would not fit in the default 8.
    EXPECT_EQ(Edit("", keys, 12, ValueCharacters()).text, "\x82\x81{~\xAE\xE1\xAB\xFFx");
    // Of the same keys only x lies within 32 to 122; even the plain ASCII { (123) and ~ (126) fall
    // outside.
    EXPECT_EQ(Edit("", keys, 12, NameCharacters()).text, "x");
    EXPECT_EQ(HeadlessBellCount(), 0);
}

TEST_F(LineEditTest, ACharacterAValueCannotHoldRingsAndSaysSoUntilTheNextKey) {
    HeadlessRecordScreens(true);
    // A character code page 437 lacks, the field mark C3h, a control byte.
    const Outcome o = Edit("",
                           {Ch('a'), Ext(Scan::Unstorable), Ch('b'), Byte(0xC3), Byte(1),
                            Ext(Scan::Unstorable), Ext(Scan::Unstorable), kEnter},
                           12, ValueCharacters());
    EXPECT_EQ(o.text, "ab");
    EXPECT_EQ(o.result, EditResult::Enter);
    EXPECT_EQ(HeadlessBellCount(), 4) << "each of the characters rings; the control byte does not";
    // The line stands at the read after each refusal, and only then.
    const bool shown[] = {false, false, true, false, true, false, true, true};
    const auto& screens = HeadlessScreensAtReads();
    // Must stop the test on a mismatch, because the loop below indexes screens by the length of
    // shown.
    ASSERT_EQ(screens.size(), std::size(shown));
    for (std::size_t k = 0; k < std::size(shown); ++k)
        EXPECT_EQ(test::ScreenShowsBlock(screens[k], 220), shown[k]) << "read " << k;
    EXPECT_EQ(test::ImageText(23, 2, 16), kRow23) << "what the line covered is back";

    // A name field refuses them silently, as it always did.
    EXPECT_EQ(Edit("", {Ch('a'), Ext(Scan::Unstorable), Byte(0x82), kEnter}).text, "a");
    // Still the 4 rings of the first input: the count carries over, so an unchanged number means
    // that this one was silent.
    EXPECT_EQ(HeadlessBellCount(), 4);
}

TEST_F(LineEditTest, CursorCellAndShape) {
    HeadlessRecordScreens(true);
    // Start: cursor cell 1 marked; after Right cell 2; in insert mode the block cursor.
    Outcome o =
        Edit("abc", {Ext(Scan::Right), Ext(Scan::Ins), Ch('Z'), Ext(Scan::Alt1 + 4), kEnter});
    EXPECT_EQ(o.text, "aZbc");
    // The screen image holds attribute numbers, here the 4 that Edit painted, while HeadlessAttr
    // gives the colour that the scheme assigns. Numbers count from 1, so attribute 4 is entry 3 of
    // the scheme.
    EXPECT_EQ(ImageCell(5, 10)[1], 4) << "every cell has its own attribute back";
    EXPECT_EQ(ImageCell(5, 12)[1], 4);
    EXPECT_FALSE(HeadlessCursorBlock()) << "underline again after the input";
    EXPECT_EQ(SystemConfig.colourSchemeNumber, 5) << "Alt-5 works while typing";
    EXPECT_EQ(HeadlessAttr(5, 12), ColourScheme(5)[3]);
}

TEST_F(LineEditTest, CursorCellIsMarkedWhereTheCursorIs) {
    ClearScreen();
    PaintArea(5, 10, 5, 17, 4);
    HeadlessPushScan(Scan::Right);
    HeadlessPushScan(Scan::Ins);
    HeadlessPushText("Q");
    HeadlessPushKey(Char::Enter);
    HeadlessRecordScreens(true);
    EditText text;
    text.assign("ab");
    EditResult result;
    uint8_t last = 0;
    EditLine({.valid = ByteRange(32, 122), .row = 5, .column = 10, .maxLength = 8, .width = 8},
             text, result, last);
    EXPECT_EQ(std::string(text.view()), "aQb");
    // The cell showing attribute 12 at each key read: 1st, 2nd, 2nd, 3rd cell.
    const uint8_t cursor = ColourScheme(SystemConfig.colourSchemeNumber)[11];
    // The two colours must differ, or the marked cell could not be told from the others.
    const uint8_t input = ColourScheme(SystemConfig.colourSchemeNumber)[3];
    ASSERT_NE(cursor, input);
    // One column per key read. Right is read at column 10 and moves to 11; Ins changes only the
    // mode, so Q is also read at 11; inserting Q moves the cursor to 12, where Enter is read.
    const int marked[] = {10, 11, 11, 12};
    ASSERT_EQ(HeadlessAttributesAtReads().size(), std::size(marked));
    for (std::size_t k = 0; k < std::size(marked); ++k)
        for (int c = 10; c < 18; ++c)
            EXPECT_EQ(static_cast<uint8_t>(HeadlessAttributesAtReads()[k][5 * 80 + c]),
                      c == marked[k] ? cursor : input)
                << "read " << k << " column " << c;
    EXPECT_EQ(HeadlessCursorRow(), 5);
    EXPECT_EQ(HeadlessCursorColumn(), 12) << "after the inserted character";
}

} // namespace
} // namespace rx
