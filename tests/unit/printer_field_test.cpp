// The printer field and the printer list: the name in its box, stepping round
// the list, Esc restoring the printer, and the chosen printer in effect at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/help.h"
#include "config/printer_field.h"
#include "config/settings.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "startup/initialise.h"
#include "startup/main_program.h"
#include "support/catalogue_builder.h"
#include "support/screen_probe.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;

// Row 15, columns 43 to 78, so the box is 78 - 43 + 1 = 36 cells wide; Box() and the screen
// comparisons below rely on that width.
const Rect kBox{15, 43, 15, 78};
// Printer n is kNames[n - 1], in the same order as the records written to the settings file. The
// names differ in length and are all shorter than the box, so the change from name colour to
// normal colour falls inside it.
const char* const kNames[] = {"PRINTER ONE", "PRINTER TWO", "THIRD PRINTER"};
constexpr int kPrinters = 3;

// A plain character with no scan code, used as the key that neither the field nor the list gives a
// meaning of its own.
constexpr Key kLetter{'q', 0};

// Pads the name with blanks to the full 36 cells, so a comparison also catches remains of a longer
// name drawn there before.
std::string Box(const char* name) {
    std::string s = name;
    s.resize(36, ' ');
    return s;
}

// Printer record k: every control-sequence byte k * 16 + its offset, line-end flag k.
std::vector<uint8_t> Record(int k) {
    // 74 bytes: byte 0 stays zero, bytes 1 to 72 carry the pattern and byte 73 the flag. The
    // highest pattern value is 3 * 16 + 72 = 120, so nothing wraps, and two printers differ by at
    // least 16 in every pattern byte.
    std::vector<uint8_t> r(74, 0);
    for (int i = 1; i < 73; ++i) r[static_cast<std::size_t>(i)] = static_cast<uint8_t>(k * 16 + i);
    r[73] = static_cast<uint8_t>(k);
    return r;
}

// The printer definition in memory as raw bytes, in the form Record() builds, so a test can tell
// exactly which printer is in effect.
std::vector<uint8_t> Definition() {
    std::vector<uint8_t> d(74);
    std::memcpy(d.data(), &PrinterDefinition, d.size());
    return d;
}

// A catalogue block that fills one whole screen row. SetUp gives each block a row of its own, so
// the row that holds text tells which instructions are showing.
CraftedBlock RowBlock(int row, const char* text) {
    std::string s = text;
    s.resize(80, ' ');
    return {{static_cast<int8_t>(row), 0, static_cast<int8_t>(row), 79},
            {static_cast<int8_t>(row), 0, static_cast<int8_t>(row), 79},
            TextRow(s.c_str(), 7)};
}

// Runs the printer field against crafted settings, catalogue and help files in a temporary home.
// Keys are queued before the code under test is called, and the screen recorded at each key read
// is examined afterwards.
class PrinterFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The shipped configuration block with a printer table of three records.
        std::vector<uint8_t> sys = BuiltFile("ROSTERIX.SYS");
        // Cut to 207 bytes so that the printer table starts right there: record k begins at 207 +
        // (k - 1) * 74, which puts printer 2 at offset 281.
        sys.resize(207);
        sys[0] = 1;
        sys[1] = 0;
        for (int k = 1; k <= kPrinters; ++k) {
            const auto r = Record(k);
            sys.insert(sys.end(), r.begin(), r.end());
        }
        // The three files must be in place before StartUp(), whose results the assertions further
        // down check against them.
        home.write('A', "ROSTERIX.SYS", sys);

        // The names are laid end to end as rows of 36 cells, matching the rectangle of block 93:
        // columns 44 to 79, one row per printer.
        std::vector<uint8_t> names;
        for (const char* n : kNames) {
            const auto row = TextRow(Box(n).c_str(), 8);
            names.insert(names.end(), row.begin(), row.end());
        }
        home.write('A', "ROSTERIX.TXT",
                   CraftCatalogue({{93, {{1, 0, 0, 0}, {0, 44, kPrinters - 1, 79}, names}},
                                   {90, RowBlock(18, "CONFIGURATION FIELDS")},
                                   {69, RowBlock(19, "PRINTER FIELD")},
                                   {94, RowBlock(20, "PRINTER LIST")},
                                   {55, RowBlock(24, "HELP LEGEND")}}));
        // Topic 7 belongs to the form and topic 0 to the printer list, with different texts, so a
        // test can see which of them F1 opened.
        home.write('A', "ROSTERIX.HLP",
                   CraftHelp({{0, CraftTopic(0, 0, 79, {"PRINTER LIST HELP"}, 0)},
                              {7, CraftTopic(0, 0, 79, {"FORM HELP"}, 0)}}));
        ASSERT_TRUE(StartUp());
        ASSERT_EQ(PrinterCount, kPrinters);
        // Printer 1 is in effect from the start; a later match with another record therefore
        // proves that a new definition was loaded.
        ASSERT_EQ(Definition(), Record(1));
        HelpContext = 7;
        ClearScreen();
        // Puts the form's own instructions on row 18, so that there is something for the field to
        // clear.
        ShowCatalogueText(90);
        HeadlessSetExhaustedLimit(0);
        HeadlessRecordScreens(true);
    }
    TestHome home;
};

// Row r as it stood when key number k was read, counted from the start of the recording.
std::string SeenRow(std::size_t k, int r) {
    return Seen(k, r, 0, 80);
}
std::string Row(const char* text) {
    std::string s = text;
    s.resize(80, ' ');
    return s;
}
// The cells are stored row after row, 80 to a row: row 15, column 43 is index 1243. These are
// attributes as displayed, so they are compared with TranslateAttribute(), while ImageCell() is
// compared with untranslated numbers.
uint8_t SeenAttr(std::size_t k, int r, int c) {
    return static_cast<uint8_t>(
        HeadlessAttributesAtReads().at(k).at(static_cast<std::size_t>(r * 80 + c)));
}

// The box holds the name in the printer-box colour, its trailing blanks normal.
void ExpectPaintedBox(const char* name) {
    // For "PRINTER ONE", 11 characters, columns 43 to 53 must have attribute 8 and columns 54 to
    // 78 attribute 1. An empty name expects 1 throughout.
    const int length = static_cast<int>(std::strlen(name));
    for (int c = kBox.c1; c <= kBox.c2; ++c) {
        EXPECT_EQ(ImageCell(kBox.r1, c)[0], static_cast<uint8_t>(Box(name)[c - kBox.c1]));
        EXPECT_EQ(ImageCell(kBox.r1, c)[1], c - kBox.c1 < length ? 8 : 1) << "column " << c;
    }
}

// Numbers 0 and 4 lie just outside the list of three and must give a blank box. The 4 comes
// straight after printer 3, so the old name has to be wiped too.
TEST_F(PrinterFieldTest, ShowPrinterChoiceShowsTheSelectedName) {
    const struct {
        uint16_t number;
        const char* name;
    } cases[] = {{1, kNames[0]}, {3, kNames[2]}, {4, ""}, {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        SystemConfig.printerNumber = c.number;
        ShowPrinterChoice(kBox);
        ExpectPaintedBox(c.name);
        EXPECT_EQ(HeadlessRowText(kBox.r1).substr(43, 36), Box(c.name)) << "refreshed";
    }
}

// "Round and back" steps 2, 3, 1, 3, 2, 1 and so crosses the wrap in both directions. The start
// number 7 shows as (7 - 1) % 3 + 1 = 1.
TEST_F(PrinterFieldTest, PickPrinterWrapsRoundAndEscRestoresTheNumber) {
    const struct Case {
        const char* what;
        uint16_t start;
        std::vector<Key> keys;
        uint16_t number;
        Status result;
    } cases[] = {
        {"Up on the first gives the last", 1, {kUp, kF10}, 3, Status::Done},
        {"Down on the last gives the first", 3, {kDown, kF10}, 1, Status::Done},
        {"round and back", 2, {kDown, kDown, kUp, kUp, kUp, kF10}, 1, Status::Done},
        {"Esc restores", 2, {kDown, kDown, kEsc}, 2, Status::Cancelled},
        {"other keys show the same printer", 1, {kLetter, kEnter, kF10}, 1, Status::Done},
        {"a number beyond the list wraps", 7, {kF10}, 1, Status::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recording runs on through all cases, so each case counts its screens from here.
        const std::size_t reads = HeadlessScreensAtReads().size();
        uint16_t number = c.start;
        Status result = Status::CarryOn;
        Push(c.keys);
        PickPrinter(number, result, kBox);
        // No key left over means the list did not close before the last key of the case.
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(HelpContext, 7);
        // The box shows the printer the number stood at when each key was read.
        int shown = (c.start - 1) % kPrinters + 1;
        for (std::size_t k = 0; k < c.keys.size(); ++k) {
            // Compared before the step is applied, because the screen was recorded before key k
            // took effect.
            EXPECT_EQ(Seen(reads + k, 15, 43, 36), Box(kNames[shown - 1])) << "key read " << k;
            if (c.keys[k].ext == Scan::Up) shown = shown == 1 ? kPrinters : shown - 1;
            if (c.keys[k].ext == Scan::Down) shown = shown == kPrinters ? 1 : shown + 1;
        }
        EXPECT_EQ(ImageCell(15, 43)[1], 8);
        EXPECT_EQ(ImageCell(15, 78)[1], 1);
    }
}

// F1 is pressed on printer 2, and Esc must close only the help: the list comes back at the same
// printer and F10 then takes it.
TEST_F(PrinterFieldTest, HelpInThePrinterListIsTopicZero) {
    test::Session s;
    s.Push({kDown, kF1});
    const std::size_t help = s.Mark();
    s.Esc();
    const std::size_t back = s.Mark();
    s.Press(Scan::F10);
    uint16_t number = 1;
    Status result = Status::CarryOn;
    s.Run([&] { PickPrinter(number, result, kBox); });
    EXPECT_EQ(ScreenText(s.At(help), 0, 0, 80), Row("PRINTER LIST HELP"));
    EXPECT_EQ(ScreenText(s.At(back), 15, 43, 36), Box(kNames[1])) << "the list again after help";
    EXPECT_EQ(number, 2);
    EXPECT_EQ(HelpContext, 7);
}

// The field is entered with Finished, a value that no key with a meaning of its own returns here,
// so a result passed through unchanged can be told apart. Esc gives Cancelled in the field but
// CarryOn from the list, where it only closes the list.
TEST_F(PrinterFieldTest, EditPrinterFieldResultsByKey) {
    const struct Case {
        const char* what;
        std::vector<Key> keys;
        Status result; // the field was entered with Finished
        uint16_t lastKey;
        uint16_t printer; // printerNumber and the definition in memory afterwards
    } cases[] = {
        {"Up", {kUp}, Status::Up, Scan::Up, 1},
        {"Down", {kDown}, Status::Done, Scan::Down, 1},
        {"Enter", {kEnter}, Status::Done, 0, 1},
        {"Esc", {kEsc}, Status::Cancelled, 0, 1},
        {"another key moves on as the field was entered", {kLetter}, Status::Finished, 0, 1},
        {"F1 shows the form's help, then moves on likewise",
         {kF1, kEsc},
         Status::Finished,
         Scan::F1,
         1},
        {"F3 and F10 take a printer at once", {kF3, kDown, kF10}, Status::Done, Scan::F3, 2},
        {"F3, Up and F10", {kF3, kUp, kF10}, Status::Done, Scan::F3, 3},
        {"Esc in the list keeps the printer, in the field",
         {kF3, kDown, kEsc},
         Status::CarryOn,
         Scan::F3,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have left printer 2 or 3 in effect, so both the number and the
        // definition in memory are put back to printer 1.
        SystemConfig.printerNumber = 1;
        ASSERT_TRUE(ReadConfiguration(SettingsRead::PrinterOnly));
        ClearScreen();
        ShowCatalogueText(90);
        ShowPrinterChoice(kBox);
        const std::size_t reads = HeadlessScreensAtReads().size();
        Push(c.keys);
        Status result = Status::Finished;
        // Preset to a value that no case expects, so a case expecting 0 fails unless the field
        // really stores it.
        uint16_t lastKey = 0xFFFF;
        EditPrinterField(result, lastKey, kBox);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(lastKey, c.lastKey);
        EXPECT_EQ(SystemConfig.printerNumber, c.printer);
        EXPECT_EQ(Definition(), Record(c.printer)) << "the definition in memory";

        // In the field: its instructions instead of the editor's, the box's first cell highlighted.
        EXPECT_EQ(SeenRow(reads, 18), Row(""));
        EXPECT_EQ(SeenRow(reads, 19), Row("PRINTER FIELD"));
        EXPECT_EQ(SeenAttr(reads, 15, 43), TranslateAttribute(2));
        EXPECT_EQ(SeenAttr(reads, 15, 44), TranslateAttribute(8));
        // F3 is the first key read, so the list is already on screen at the second read, index
        // reads + 1.
        if (c.keys[0].ext == Scan::F3) {
            EXPECT_EQ(SeenRow(reads + 1, 19), Row("")) << "the list's instructions instead";
            EXPECT_EQ(SeenRow(reads + 1, 20), Row("PRINTER LIST"));
            EXPECT_EQ(HeadlessRowText(15).substr(43, 36), Box(kNames[c.printer - 1]));
        }
        EXPECT_EQ(ImageCell(15, 43)[1], 8) << "the first cell's colour is back";
        EXPECT_EQ(ImageCell(20, 0)[0], ' ') << "the list's instructions are cleared";
        EXPECT_EQ(ImageCell(19, 0)[0], 'P') << "the field's instructions stay";
    }
}

} // namespace
} // namespace rx
