// The list-name dialogue on the headless console: the field order and the Up
// moves of every form, the drive field, the name checks (file-name characters,
// must exist, must be new), the directory from F2, the number field, the final
// question, a drive that is not ready during the check, and the names that must
// never reach the file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/help.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/critical_dialogue.h"
#include "screen/line_edit.h"
#include "screen/screen_image.h"
#include "startup/main_program.h"
#include "storage/list_file.h"
#include "storage/record_search.h"
#include "support/catalogue_builder.h"
#include "support/other_copy.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;

// Resizing works both ways: a short text gets blanks up to n, a longer one is cut. The default of
// 8 is the length of a list name.
std::string Padded(std::string s, std::size_t n = 8) {
    s.resize(n, ' ');
    return s;
}

// One row of text in attribute 7 as a block whose rectangles are that row.
CraftedBlock Line(int row, int column, const std::string& text) {
    // The right edge is inclusive, hence the - 1: 51 characters from column 10 end at column 60.
    // Rows and columns are stored in signed bytes, which hold the 80 columns of the screen.
    const auto r = static_cast<int8_t>(row), c1 = static_cast<int8_t>(column),
               c2 = static_cast<int8_t>(column + static_cast<int>(text.size()) - 1);
    return {{r, c1, r, c2}, {r, c1, r, c2}, TextRow(text.c_str(), 7)};
}

// The blocks the dialogue shows, each on a row of its own away from the fields.
std::vector<uint8_t> DialogueCatalogue() {
    // Three rows of 36 cells laid end to end. They must fill the rectangle given for block 93,
    // rows 0 to 2 and columns 44 to 79, exactly.
    std::vector<uint8_t> printers;
    for (const char* n : {"PRINTER ONE", "PRINTER TWO", "PRINTER THREE"}) {
        const auto row = TextRow(Padded(n, 36).c_str(), 8);
        printers.insert(printers.end(), row.begin(), row.end());
    }
    // The drive letter goes into the blank at column 50.
    const std::string indicator = "LISTS ON DRIVE " + std::string(" ") + ": F2 SHOWS THEM";
    // The numbers are the block numbers the tests pass to ScreenShowsBlock, and each block has a
    // text of its own so that one message cannot be taken for another. In the indicator the blank
    // for the drive letter is character 15 of a text starting at column 35, which puts it at
    // column 50.
    return CraftCatalogue({
        {8, Line(22, 10, Padded("TYPE AN ITEM NUMBER OR PRESS ENTER", 51))},
        {10, Line(3, 55, Padded("VIEWING THE LISTS", 20))},
        {41, Line(23, 0, Padded("CHECKING THE LIST NAME", 40))},
        {42, Line(5, 0, Padded("NO LIST OF THAT NAME", 40))},
        {43, Line(5, 0, Padded("THAT LIST EXISTS ALREADY", 40))},
        {200, Line(5, 0, Padded("ANOTHER COPY HAS THAT LIST", 40))},
        {201, Line(5, 0, Padded("THAT NAME CANNOT BE READ", 40))},
        {52, Line(6, 0, Padded("THE DRIVE IS NOT READY", 40))},
        {53, Line(6, 0, Padded("NOT READY WHILE PICKING", 40))},
        {55, Line(24, 0, Padded("HELP", 80))},
        {60, Line(1, 60, Padded("PICKING A LIST", 20))},
        {65, Line(5, 0, Padded("THAT NAME CANNOT BE USED", 40))},
        {67, Line(21, 35, indicator)},
        {69, Line(19, 0, Padded("PRINTER FIELD: F3 LISTS THE PRINTERS", 40))},
        {90, Line(19, 0, Padded("CONFIGURATION", 40))},
        {93, {{1, 0, 0, 0}, {0, 44, 2, 79}, printers}},
        {94, Line(19, 0, Padded("UP AND DOWN CHOOSE, F10 TAKES ONE", 40))},
        {101, Line(5, 0, Padded("NO LISTS TO LOOK AT", 40))},
        {102, Line(5, 0, Padded("NO LISTS TO PICK", 40))},
    });
}

// Topic 7 belongs to the name field, which is the context Begin sets. Topics 11 and 12 belong to
// the number field of the create form and of the labels form. Their first lines differ so that a
// test can tell which one was opened.
std::vector<uint8_t> DialogueHelp() {
    return CraftHelp({{7, CraftTopic(0, 0, 79, {"LIST NAME HELP"}, 0)},
                      {11, CraftTopic(0, 0, 79, {"NUMBER OF FIELDS HELP"}, 0)},
                      {12, CraftTopic(0, 0, 79, {"LABELS ACROSS HELP"}, 0)}});
}

// Where the user was at a key read: the field whose first cell shows the
// editing cursor (name, number and answer boxes) or the highlight (drive
// cells and the printer box).
enum class At { Nowhere, FirstDrive, FirstName, Number, SecondDrive, SecondName, Printer, Confirm };

const char* Name(At a) {
    // The order must follow the enum At, whose value is the index here. Tests compare these words
    // instead of the enum so that a failure prints a field name.
    static const char* const names[] = {"nowhere",      "first drive", "first name", "number",
                                        "second drive", "second name", "printer",    "confirm"};
    return names[static_cast<int>(a)];
}

// Works from the attributes recorded at key read k, which counts from the start of the test and
// not from Begin. Fields marked by the cursor are tried before those marked by the highlight. A
// field that only some forms have is looked at only when the options say the form has it.
At WhereAt(std::size_t k, const ListOpenOptions& o) {
    const std::string& attrs = HeadlessAttributesAtReads().at(k);
    // The recorded screen is one string of rows of 80 cells, so row 22, column 53 is cell 1813.
    // The checked at() fails the test on a position outside the screen.
    auto attr = [&](FieldPosition p) {
        return static_cast<uint8_t>(attrs.at(static_cast<std::size_t>(p.row * 80 + p.column)));
    };
    const uint8_t cursor = TranslateAttribute(12), highlight = TranslateAttribute(2);
    if (attr({22, 53}) == cursor) return At::Confirm;
    if (attr(o.at(FormField::FirstName)) == cursor) return At::FirstName;
    if (o.resetNames && attr(o.at(FormField::Number)) == cursor) return At::Number;
    if (o.hasSecondList && attr(o.at(FormField::SecondName)) == cursor) return At::SecondName;
    if (attr(o.at(FormField::FirstDrive)) == highlight) return At::FirstDrive;
    if (o.hasSecondList && attr(o.at(FormField::SecondDrive)) == highlight) return At::SecondDrive;
    if (o.hasPrinter && attr(o.at(FormField::Printer)) == highlight) return At::Printer;
    return At::Nowhere;
}

std::string FcbName(const Fcb& fcb) {
    // Byte 0 is the drive number. The next 11 bytes are the name padded to 8 and the extension of
    // 3, for example "LIST2   DOC".
    return std::string(fcb.b.begin() + 1, fcb.b.begin() + 12);
}

std::string HeaderName() {
    // The name is the first 8 bytes of the header, padded with blanks.
    return std::string(ListHeader.b.begin(), ListHeader.b.begin() + 8);
}

// Whether the control block holds an open file (closing it then succeeds).
bool IsOpen(Fcb& fcb) {
    // The question is answered by closing the file, so an open block gives true only once and
    // cannot be used afterwards. The status starts as Failed so that only a close that reports
    // success counts.
    FileStatus status = FileStatus::Failed;
    FcbClose(fcb, status);
    return status == FileStatus::Ok;
}

// Every form, for the tables.
struct Form {
    // The number limit goes into NumberFieldMax before a run, and it is 0 for the forms without a
    // number field. The options are held by pointer, and the tests compare the addresses of the
    // forms below to tell them apart, so pass these constants and not copies.
    const char* name;
    const ListOpenOptions* options;
    uint16_t numberMax;
    Keys toConfirm; // from the opening of the form to the final question
};
const Form kCreate{"create", &kCreateListOptions, 10, Text("new\r3\r")};
const Form kSingle{"single list", &kAddRecordsOptions, 0, Text("list\r")};
const Form kTwoNew{"two lists, second new", &kSelectAndExtractOptions, 0, Text("list\rnew\r")};
const Form kAppend{"append", &kAppendListOptions, 0, Text("list\rlist2\r")};
const Form kMaster{"master listing", &kPrintMasterListingOptions, 0, Text("list\r\r")};
// Name, 2 labels across, then Enter in the printer field. This form has the longest way to the
// final question.
const Form kLabels{"labels", &kPrintLabelsOptions, 4, Text("list\r2\r\r")};

class ListNameDialogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home.write('A', "ROSTERIX.TXT", DialogueCatalogue());
        home.write('A', "ROSTERIX.HLP", DialogueHelp());
        // Drive D exists because its folder does. C is left without one on purpose, as the drive
        // that is not found.
        std::filesystem::create_directories(home.drive('D'));
        ASSERT_TRUE(StartUp());
        UseCriticalErrorDialogue();
        // Empty files are enough, since the dialogue only has to find and open them. LIST is on
        // both drives, so a test can change the drive and keep the name.
        for (const char* n : {"LIST.DOC", "LIST2.DOC"}) home.write('B', n, {});
        home.write('D', "OTHER.DOC", {});
        home.write('D', "LIST.DOC", {});
        HeadlessSetExhaustedLimit(0);
        // Screen and Where read this recording, so it must be on before the first run.
        HeadlessRecordScreens(true);
    }

    // A fresh form: no list name, drive B, nothing open, the screen cleared.
    void Begin(const Form& form, const char* name = "") {
        // The name is blanked after the fill because an unused name is blanks and not zeros. A
        // given name is copied byte for byte without any check, so a test can open the form on a
        // damaged header.
        ListHeader.b.fill(0);
        for (std::size_t i = 0; i < 8; ++i) ListHeader.b[i] = ' ';
        for (std::size_t i = 0; name[i] != '\0' && i < 8; ++i)
            ListHeader.b[i] = static_cast<uint8_t>(name[i]);
        ListFcb = Fcb{};
        SecondListFcb = Fcb{};
        DataDrive = 'B';
        NumberFieldMax = form.numberMax;
        HelpContext = 7;
        ClearScreen();
        // The recording, the bell count and the count of file calls go on for the whole test.
        // These starting values let one test run several forms and still count each from 0.
        reads = HeadlessScreensAtReads().size();
        bells = HeadlessBellCount();
        fileCalls = HeadlessFileCalls();
    }

    Status Run(const Form& form, const Keys& keys) {
        Push(keys);
        // Not one of the results the tests expect, so a dialogue that never sets the status is
        // noticed.
        Status status = Status::CarryOn;
        ListNameDialogue(*form.options, status);
        // A key left over means that the form ended earlier than the key list assumes, and the key
        // would also spill into the next run.
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        // A fault armed for this run must not strike a file call of the next one.
        HeadlessClearFaults();
        return status;
    }

    // The screen or the field at the read of the kth key of this run.
    const std::string& Screen(std::size_t k) const {
        return HeadlessScreensAtReads().at(reads + k);
    }
    At Where(std::size_t k, const Form& form) const { return WhereAt(reads + k, *form.options); }
    int Bells() const { return HeadlessBellCount() - bells; }
    int FileCalls() const { return HeadlessFileCalls() - fileCalls; }

    TestHome home;
    std::size_t reads = 0;
    int bells = 0;
    int fileCalls = 0;
};

TEST_F(ListNameDialogueTest, TheFieldMarksCanBeToldApart) {
    // Where recognises a field by attribute 2 or 12 alone. If the translation gave either of them
    // the value of 1, 7 or 8, unmarked cells would look like the cursor or the highlight and the
    // position checks would mean nothing.
    for (uint8_t other : {1, 7, 8})
        for (uint8_t mark : {2, 12}) EXPECT_NE(TranslateAttribute(mark), TranslateAttribute(other));
}

TEST_F(ListNameDialogueTest, OpensOnTheNameAndUpReachesTheDrive) {
    Begin(kSingle);
    // The checks below count these keys from 0: o is 0, Up 1, d 2, Enter 3, "other" 4 to 8, its
    // Enter 9 and the last Enter 10. Each screen is the one seen when that key is read, so the
    // effect of key 2 shows at read 3.
    EXPECT_EQ(Run(kSingle, Text("o") + kUp + Text("d\rother\r\r")), Status::Done);

    EXPECT_EQ(Where(0, kSingle), At::FirstName);
    EXPECT_EQ(ScreenText(Screen(0), 13, 39, 1), "B") << "the drive shown when the form opens";
    EXPECT_EQ(ScreenText(Screen(1), 15, 44, 1), "o") << "the first key went into the name";
    EXPECT_EQ(Where(2, kSingle), At::FirstDrive);
    EXPECT_EQ(ScreenText(Screen(3), 13, 39, 1), "D") << "a lower-case d is drive D";
    EXPECT_EQ(ScreenText(Screen(3), 21, 50, 1), "D") << "and the indicator follows it";
    EXPECT_EQ(Where(4, kSingle), At::FirstName);
    EXPECT_EQ(Where(10, kSingle), At::Confirm);

    // Typed in lower case, stored and looked for in upper case, as NAME.DOC.
    EXPECT_EQ(HeaderName(), "OTHER   ");
    EXPECT_EQ(DataDrive, 'D');
    // A is 1, so 4 is drive D.
    EXPECT_EQ(ListFcb.drive(), 4);
    EXPECT_EQ(FcbName(ListFcb), "OTHER   DOC");
    EXPECT_EQ(ListFcb.recordSize(), 512);
    // Random record 2 at 512 bytes a record is offset 1024, so the block is already positioned
    // past the first two records of the file.
    EXPECT_EQ(ListFcb.randomRecord(), 2u);
    EXPECT_EQ(Bells(), 0);
    EXPECT_TRUE(IsOpen(ListFcb)) << "an existing list is left open";
}

TEST_F(ListNameDialogueTest, FieldOrderAndUpMovesOfEveryForm) {
    struct Step {
        At at; // where the user is at the first key of the step
        Keys keys;
    };
    // Each step names the field expected before its keys are read, so a wrong move is reported at
    // the step after the one that caused it. The form is a reference to one of the constants
    // above.
    const struct Case {
        const Form& form;
        std::vector<Step> steps;
        Status status;
    } cases[] = {
        {kSingle,
         {{At::FirstName, {kUp}},
          {At::FirstDrive, {kUp}}, // Up in the drive field stays there
          {At::FirstDrive, {kEnter}},
          {At::FirstName, Text("list\r")},
          {At::Confirm, {kEnter}}},
         Status::Done},
        {kCreate,
         {{At::FirstName, Text("new\r")},
          {At::Number, {kUp}},
          {At::FirstName, {kEnter}},
          {At::Number, Text("3\r")},
          {At::Confirm, {kEnter}}},
         Status::Done},
        {kTwoNew,
         {{At::FirstName, Text("list\r")},
          {At::SecondName, {kUp}},
          {At::SecondDrive, {kUp}}, // Up from the second drive goes to the first name
          {At::FirstName, {kEnter}},
          {At::SecondName, {kUp}},
          {At::SecondDrive, {kDown}},
          {At::SecondName, Text("new\r")},
          {At::Confirm, {kEnter}}},
         Status::Done},
        {kAppend,
         {{At::FirstName, Text("list\r")},
          {At::SecondName, Text("list2\r")},
          {At::Confirm, {kF10}}},
         Status::Done},
        {kMaster,
         {{At::FirstName, Text("list\r")},
          {At::Printer, {kUp}},
          {At::FirstName, {kEnter}},
          {At::Printer, Text("x")}, // any other key moves on as the field was entered
          {At::Confirm, Text("2\r")},
          {At::Printer, {kF3, kEsc}}, // Esc in the printer list stays in the field,
          {At::Printer, Text("x")},   // and so does any other key after it
          {At::Printer, {kEnter}},
          {At::Confirm, {kEnter}}},
         Status::Done},
        {kLabels,
         {{At::FirstName, Text("list\r")},
          {At::Number, {kUp}},
          {At::FirstName, {kEnter}},
          {At::Number, Text("2\r")},
          {At::Printer, {kUp}}, // Up from the printer goes to the number
          {At::Number, {kDown}},
          {At::Printer, {kEsc}}},
         Status::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.name);
        Begin(c.form);
        Keys keys;
        for (const Step& s : c.steps) keys = keys + s.keys;
        EXPECT_EQ(Run(c.form, keys), c.status);
        // k is the index of the first key of the step. For the single list the steps start at keys
        // 0, 1, 2, 3 and 8, because "list" and its Enter take five reads.
        std::size_t k = 0;
        for (const Step& s : c.steps) {
            EXPECT_EQ(Name(Where(k, c.form)), std::string(Name(s.at))) << "at key " << k;
            k += s.keys.size();
        }
        EXPECT_EQ(Bells(), 0);
    }
}

TEST_F(ListNameDialogueTest, TheDriveField) {
    // The bell and the message are separate refusals. A character that can be no drive, such as a
    // digit, rings once. The letter C is a possible drive without a folder: it rings nothing and
    // brings a message on Enter, which the blank in "c\r b\r" answers before B is typed.
    const struct Case {
        const char* what;
        Keys keys; // after Up from the name into the drive field
        char drive;
        int bells;
        Status status;
    } cases[] = {
        {"a lower-case letter of a drive found", Text("d\rlist\r\r"), 'D', 0, Status::Done},
        {"a drive not found is refused with a message when the field is left",
         Text("c\r b\rlist\r\r"), 'B', 0, Status::Done},
        {"typing a drive not found rings nothing; Esc restores the drive", Text("c") + kEsc, 'B', 0,
         Status::Cancelled},
        {"Up accepts and stays in the drive field", Text("d") + kUp + Text("b\rlist\r\r"), 'B', 0,
         Status::Done},
        {"F10 and Down accept", Text("d") + kF10 + Text("list\r\r"), 'D', 0, Status::Done},
        {"an extended key is no drive", kF5 + (kDown + Text("d") + kDown + Text("list\r\r")), 'D',
         1, Status::Done},
        {"a digit is no drive", Text("1\rd\rlist\r\r"), 'D', 1, Status::Done},
        {"a character above z is not lowered into a letter",
         Keys{{0x81, 0}, kEnter} + Text("d\rlist\r\r"), 'D', 1, Status::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(kSingle);
        EXPECT_EQ(Run(kSingle, kUp + c.keys), c.status);
        EXPECT_EQ(DataDrive, c.drive);
        EXPECT_EQ(Bells(), c.bells);
        if (c.status == Status::Done) {
            // The letters start at 41h, so 'D' - 0x40 gives drive number 4.
            EXPECT_EQ(ListFcb.drive(), c.drive - 0x40);
        }
    }
    // The typed letter is shown in the cell at once, and in the indicator when
    // it names a drive found: a refused one leaves the indicator as it was.
    Begin(kSingle);
    // Read 0 is Up, 1 is c and 2 is Esc, so screen 2 shows the form with C typed but not yet
    // accepted.
    Run(kSingle, kUp + Text("c") + kEsc);
    EXPECT_EQ(ScreenText(Screen(2), 13, 39, 1), "C");
    EXPECT_EQ(ScreenText(Screen(2), 21, 50, 1), "B");
}

TEST_F(ListNameDialogueTest, ADriveFolderMissingIsNamedAndOneMadeSinceIsTaken) {
    // C has no folder: the message names the one it would have, and the letter.
    Begin(kSingle);
    // Read 3 is the first Esc, taken while the message is up. It only closes the message, and the
    // second Esc cancels the form.
    EXPECT_EQ(Run(kSingle, kUp + Text("c\r") + kEsc + kEsc), Status::Cancelled);
    const std::string folder = home.drive('C').string();
    EXPECT_EQ(ScreenText(Screen(3), 12, 13, static_cast<int>(folder.size())), folder);
    EXPECT_EQ(ScreenText(Screen(3), 10, 19, 1), "C");
    EXPECT_EQ(ScreenText(Screen(3), 15, 45, 1), "C");
    // The folder made while the program runs: the same letter is taken now.
    std::filesystem::create_directories(home.drive('C'));
    home.write('C', "LIST.DOC", {});
    Begin(kSingle);
    // The program is not started again in between, so the folder must be looked for at the time
    // the letter is entered and not just at the start.
    EXPECT_EQ(Run(kSingle, kUp + Text("c\rlist\r\r")), Status::Done);
    EXPECT_EQ(DataDrive, 'C');
    EXPECT_EQ(Bells(), 0);
}

TEST_F(ListNameDialogueTest, NamesOutsideTheFileNameCharactersAreRefusedWithoutTouchingTheDisk) {
    const struct Case {
        const char* what;
        const char* stored; // the name the form opens with (from the list header)
        const char* typed;
    } cases[] = {
        {"a blank inside", "", "my list"},
        {"a leading blank", "", " ab"},
        {"a full stop", "", "a.b"},
        {"a parent directory", "", "../x"},
        {"a slash", "", "a/b"},
        {"a question mark", "", "why?"},
        {"a comma and a colon", "", "a,b:c"},
        {"control characters from a damaged header", "AB\x01\x1F", ""},
        {"a path from a damaged header", "../../X", ""},
        {"a backslash from a damaged header", "A\\B", ""},
        {"characters above 127 from a damaged header", "A\x82\xE1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(kCreate, c.stored);
        const Keys typed = Text(c.typed);
        // The Enter is read number typed.size(). The blank that answers the message comes next and
        // sees the message on the screen, and the Esc after it is read back in the name field.
        // With nothing typed, the Enter submits the name taken from the header.
        EXPECT_EQ(Run(kCreate, typed + kEnter + kSpace + kEsc), Status::Cancelled);
        EXPECT_TRUE(ScreenShowsBlock(Screen(typed.size() + 1), 65));
        EXPECT_EQ(Where(typed.size() + 2, kCreate), At::FirstName) << "back in the name";
        EXPECT_EQ(Bells(), 1);
        // Counted from Begin, which comes after all the set-up writes. The check of the characters
        // has to come before any look at the drive.
        EXPECT_EQ(FileCalls(), 0) << "the name never reached the file system";
    }
    // A name with a path in it could make an entry outside drive B, so the folder above the drives
    // is counted as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.root()),
                            std::filesystem::directory_iterator()),
              3)
        << "nothing beside the drive directories A, B and D";
}

TEST_F(ListNameDialogueTest, NamesOfTheUsableCharactersAreLookedForAsTyped) {
    const struct Case {
        const char* file;
        const char* typed;
    } cases[] = {
        {"A-1.DOC", "a-1"},
        {"$(X)%!.DOC", "$(x)%!"},
        {"20260101.DOC", "20260101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        home.write('B', c.file, {});
        Begin(kSingle);
        EXPECT_EQ(Run(kSingle, Text(c.typed) + kEnter + kEnter), Status::Done);
        std::string expected = c.file;
        // Cut at the first full stop and padded: "$(X)%!.DOC" becomes "$(X)%!" and two blanks, as
        // the header stores it.
        expected = Padded(expected.substr(0, expected.find('.')));
        EXPECT_EQ(HeaderName(), expected);
        EXPECT_EQ(FcbName(ListFcb), expected + "DOC");
        EXPECT_TRUE(IsOpen(ListFcb));
    }
}

TEST_F(ListNameDialogueTest, ListsThatMustExistOrMustBeNew) {
    const struct Case {
        const char* what;
        const Form& form;
        Keys before; // up to the refused name
        const char* name;
        // Block 42 is for no such list, 43 for one that exists already, 200 for one held by
        // another copy and 201 for a name that cannot be read as a list. A folder gives 201
        // whether the list must exist or must be new.
        uint8_t message;
        At back;
    } cases[] = {
        {"a list that does not exist", kSingle, {}, "nolist", 42, At::FirstName},
        {"a new list that exists", kCreate, {}, "list", 43, At::FirstName},
        {"a second list that must be new", kTwoNew, Text("list\r"), "list2", 43, At::SecondName},
        {"a second list that must exist", kAppend, Text("list\r"), "none", 42, At::SecondName},
        {"a folder of the name", kSingle, {}, "folder", 201, At::FirstName},
        {"a new list whose name a folder has", kCreate, {}, "folder", 201, At::FirstName},
        {"a list another copy has open", kSingle, {}, "held", 200, At::FirstName},
        {"a new list another copy is creating", kCreate, {}, "making", 200, At::FirstName},
        {"a second list another copy has", kAppend, Text("list\r"), "held", 200, At::SecondName},
    };
    std::filesystem::create_directory(home.drive('B') / "FOLDER.DOC");
    // The file has to be there before the other copy can open it. MAKING gets no file here, since
    // the other copy is the one creating it.
    home.write('B', "HELD.DOC", {});
    test::OtherCopy holding('B', "HELD", false), creating('B', "MAKING", true);
    ASSERT_TRUE(holding.held() && creating.held());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(c.form);
        // As many keys as it takes to reach the check, so the read with this index is the blank
        // that answers the message. The next one is the Esc, read in the field the user was sent
        // back to.
        const Keys upToCheck = c.before + Text(c.name) + kEnter;
        EXPECT_EQ(Run(c.form, upToCheck + kSpace + kEsc), Status::Cancelled);
        EXPECT_TRUE(ScreenShowsBlock(Screen(upToCheck.size()), c.message));
        EXPECT_EQ(Where(upToCheck.size() + 1, c.form), c.back);
        EXPECT_EQ(Bells(), 1);
    }
    // The accepted forms leave the lists that must exist open, and only those.
    Begin(kAppend);
    EXPECT_EQ(Run(kAppend, kAppend.toConfirm + kEnter), Status::Done);
    EXPECT_EQ(FcbName(SecondListFcb), "LIST2   DOC");
    // The second name is kept in a variable of its own, apart from the control block, and has to
    // agree with it.
    EXPECT_EQ(std::string(SecondListName.begin(), SecondListName.end()), "LIST2   ");
    EXPECT_TRUE(IsOpen(ListFcb));
    EXPECT_TRUE(IsOpen(SecondListFcb));
    Begin(kTwoNew);
    EXPECT_EQ(Run(kTwoNew, kTwoNew.toConfirm + kEnter), Status::Done);
    EXPECT_EQ(FcbName(SecondListFcb), "NEW     DOC");
    EXPECT_EQ(SecondListFcb.recordSize(), 512);
    EXPECT_EQ(SecondListFcb.randomRecord(), 2u);
    EXPECT_TRUE(IsOpen(ListFcb));
    // A list that must be new gets its name, record size and position in the control block but is
    // not opened, so closing it fails.
    EXPECT_FALSE(IsOpen(SecondListFcb));
}

TEST_F(ListNameDialogueTest, TheNumberField) {
    const struct Case {
        const char* what;
        const Form& form;
        Keys number;
        int bells;
        uint16_t value;
    } cases[] = {
        {"labels: 5 is above the maximum", kLabels, Text("5\r2\r"), 1, 2},
        {"labels: 0 is refused", kLabels, Text("0\r2\r"), 1, 2},
        {"labels: an empty field is refused", kLabels, Text("\r2\r"), 1, 2},
        {"labels: 4 is the maximum", kLabels, Text("4\r"), 0, 4},
        {"a digit in the second cell", kLabels, kRight + Text("3\r"), 0, 3},
        {"create: 10 fields", kCreate, Text("10\r"), 0, 10},
        {"create: 11 is refused and shown empty again", kCreate, Text("11\r7\r"), 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(c.form);
        // Compared by address, which works because the cases refer to the constants and not to
        // copies.
        const bool labels = &c.form == &kLabels;
        // After the number, the labels form needs one Enter for the printer and one for the final
        // question. The create form has no printer field and needs just the last one.
        const Keys keys =
            Text(labels ? "list\r" : "new\r") + c.number + Text(labels ? "\r\r" : "\r");
        EXPECT_EQ(Run(c.form, keys), Status::Done);
        EXPECT_EQ(NumberFieldValue, c.value);
        // One refused number is one bell. A refused entry leaves the user in the field, so the
        // second number in the same text is the one taken.
        EXPECT_EQ(Bells(), c.bells);
    }
    // The number is 0 whenever the dialogue opens, so the field starts empty.
    Begin(kLabels);
    EXPECT_EQ(Run(kLabels, Text("list\r") + kEsc), Status::Cancelled);
    // The name and its Enter are reads 0 to 4, so read 5 is the Esc in the number field before
    // anything was typed there. The number accepted in the cases before must not show.
    EXPECT_EQ(ScreenText(Screen(5), 12, 48, 2), "  ");
    EXPECT_EQ(NumberFieldValue, 0);
}

TEST_F(ListNameDialogueTest, TheNumberFieldHasItsOwnHelpTopic) {
    const struct Case {
        const Form& form;
        const char* topic;
    } cases[] = {{kCreate, "NUMBER OF FIELDS HELP"}, {kLabels, "LABELS ACROSS HELP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        Begin(c.form);
        const Keys name = Text(&c.form == &kCreate ? "new\r" : "list\r");
        // F1 in the number field, Esc out of the help, Up to the name, F1 and Esc again, and a
        // last Esc to cancel the form.
        const Keys keys = name + kF1 + kEsc + kUp + kF1 + kEsc + kEsc;
        EXPECT_EQ(Run(c.form, keys), Status::Cancelled);
        const std::size_t k = name.size() + 1; // the first key read by the help viewer
        EXPECT_EQ(ScreenText(Screen(k), 0, 0, static_cast<int>(std::string(c.topic).size())),
                  c.topic);
        // The reads from k on are Esc, Up, F1 and Esc, so k + 3 is the second read inside the help
        // viewer.
        EXPECT_EQ(ScreenText(Screen(k + 3), 0, 0, 14), "LIST NAME HELP")
            << "the name's topic again";
        // Moving to the number field changes the topic only while the user is there; the form must
        // leave the context as Begin set it.
        EXPECT_EQ(HelpContext, 7);
    }
}

TEST_F(ListNameDialogueTest, TheFinalQuestionOfEveryForm) {
    const Key k1{'1', 0}, k2{'2', 0}, k3{'3', 0}, k9{'9', 0};
    const struct Case {
        const Form& form;
        Keys answer;
        At next; // Nowhere: the form is accepted
    } cases[] = {
        {kCreate, {k1, kEnter}, At::FirstName},  {kCreate, {k2, kEnter}, At::Number},
        {kCreate, {k3, kEnter}, At::Confirm},    {kCreate, {kUp}, At::Number},
        {kSingle, {k1, kEnter}, At::FirstName},  {kSingle, {k2, kEnter}, At::Confirm},
        {kSingle, {k3, kEnter}, At::Confirm},    {kSingle, {kUp}, At::Confirm},
        {kTwoNew, {k1, kEnter}, At::FirstName},  {kTwoNew, {k2, kEnter}, At::SecondName},
        {kTwoNew, {k3, kEnter}, At::Confirm},    {kTwoNew, {kUp}, At::SecondName},
        {kAppend, {k2, kEnter}, At::SecondName}, {kAppend, {kUp}, At::SecondName},
        {kMaster, {k1, kEnter}, At::FirstName},  {kMaster, {k2, kEnter}, At::Printer},
        {kMaster, {k3, kEnter}, At::Confirm},    {kMaster, {kUp}, At::Printer},
        {kLabels, {k1, kEnter}, At::FirstName},  {kLabels, {k2, kEnter}, At::Number},
        {kLabels, {k3, kEnter}, At::Printer},    {kLabels, {kUp}, At::Printer},
        {kLabels, {k9, kEnter}, At::Confirm},    {kLabels, {kEnter}, At::Nowhere},
        {kLabels, {kF10}, At::Nowhere},          {kLabels, {k1, kF10}, At::Nowhere},
        {kSingle, {kEnter}, At::Nowhere},        {kTwoNew, {kF10}, At::Nowhere},
    };
    for (const Case& c : cases) {
        // A key with a character of 0 is an extended key and is shown by its second code instead.
        SCOPED_TRACE(std::string(c.form.name) + ", answer " +
                     (c.answer[0].ch ? std::string(1, static_cast<char>(c.answer[0].ch))
                                     : std::string("extended ") + std::to_string(c.answer[0].ext)));
        Begin(c.form);
        const bool accepted = c.next == At::Nowhere;
        // An answer that leads back into the form needs an Esc to end the run. An accepted form
        // reads no more keys, and an extra one would be left over and fail the check in Run.
        const Keys keys = c.form.toConfirm + c.answer + (accepted ? Keys{} : Keys{kEsc});
        EXPECT_EQ(Run(c.form, keys), accepted ? Status::Done : Status::Cancelled);
        EXPECT_EQ(Where(c.form.toConfirm.size(), c.form), At::Confirm);
        if (!accepted) {
            // The index of that Esc, so its screen shows where the answer led.
            const std::size_t k = c.form.toConfirm.size() + c.answer.size();
            EXPECT_EQ(Name(Where(k, c.form)), std::string(Name(c.next)));
            EXPECT_EQ(ScreenShowsBlock(Screen(k), 8), c.next == At::Confirm)
                << "the question is cleared when a field is chosen";
        }
    }
    // Esc at the final question cancels the whole dialogue and leaves no list open.
    Begin(kAppend);
    EXPECT_EQ(Run(kAppend, kAppend.toConfirm + kEsc), Status::Cancelled);
    EXPECT_FALSE(IsOpen(ListFcb));
    EXPECT_FALSE(IsOpen(SecondListFcb));
}

TEST_F(ListNameDialogueTest, F2PicksOrShowsTheLists) {
    // Created out of order so that the checks below also show that the lists are sorted.
    for (const char* n : {"CC.DOC", "AA.DOC", "BB.DOC"}) home.write('B', n, {});

    // Pick: the chosen name is taken into the field and checked at once.
    Begin(kSingle);
    // F2 is read 0 and the list of names is up at read 1, with AA first. Down moves to BB and F10
    // takes it, and the Enter at read 3 is already at the final question: the picked name needs no
    // Enter of its own.
    EXPECT_EQ(Run(kSingle, {kF2, kDown, kF10, kEnter}), Status::Done);
    EXPECT_TRUE(ScreenShowsBlock(Screen(1), 60));
    EXPECT_EQ(ScreenText(Screen(1), 5, 66, 8), "AA      ");
    EXPECT_EQ(Where(3, kSingle), At::Confirm);
    EXPECT_EQ(HeaderName(), "BB      ");
    EXPECT_TRUE(IsOpen(ListFcb));

    // A cancelled pick keeps the typed name and stays in the field.
    Begin(kSingle);
    // The first Esc, read 3, leaves only the list of names, so read 4 is back in the field with ZZ
    // still there.
    EXPECT_EQ(Run(kSingle, Text("zz") + kF2 + kEsc + kEsc), Status::Cancelled);
    EXPECT_EQ(Where(4, kSingle), At::FirstName);
    EXPECT_EQ(ScreenText(Screen(4), 15, 44, 8), "ZZ      ");

    // A name that must be new: the lists are only shown.
    Begin(kCreate);
    // The second F2 closes the view. After that Enter takes NU, "1" and Enter give the number of
    // fields and the last Enter accepts. F2 must not put a listed name into the field here, since
    // that name could not be new.
    EXPECT_EQ(Run(kCreate, Text("nu") + kF2 + kF2 + Text("\r1\r\r")), Status::Done);
    EXPECT_TRUE(ScreenShowsBlock(Screen(3), 10));
    EXPECT_EQ(ScreenText(Screen(3), 7, 59, 8), "AA      ");
    EXPECT_EQ(Where(4, kCreate), At::FirstName);
    EXPECT_EQ(ScreenText(Screen(4), 12, 32, 8), "NU      ");
    EXPECT_EQ(HeaderName(), "NU      ");

    // The second name of a two-list form with a new second list: shown only.
    Begin(kTwoNew);
    EXPECT_EQ(Run(kTwoNew, Text("list\r") + kF2 + kF2 + kEsc), Status::Cancelled);
    EXPECT_TRUE(ScreenShowsBlock(Screen(6), 10));

    // F2 in the drive field shows the lists of the drive being typed.
    Begin(kSingle);
    // The letter d has not been accepted with Enter when F2 is pressed, yet the view must already
    // be that of drive D, with its two lists.
    EXPECT_EQ(Run(kSingle, kUp + Text("d") + kF2 + kF2 + kEsc), Status::Cancelled);
    EXPECT_TRUE(ScreenShowsBlock(Screen(3), 10));
    EXPECT_EQ(ScreenText(Screen(3), 4, 66, 1), "D");
    EXPECT_EQ(ScreenText(Screen(3), 7, 59, 8), "LIST    ");
    EXPECT_EQ(ScreenText(Screen(3), 8, 59, 8), "OTHER   ");
    EXPECT_EQ(Where(4, kSingle), At::FirstDrive) << "back in the drive field";
}

TEST_F(ListNameDialogueTest, ADriveNotReadyDuringTheCheck) {
    const struct Case {
        const char* what;
        // A fault that lasts can only be given up. One that does not last is over after the first
        // failed call, so the retry finds the drive ready.
        bool persistent;
        Keys afterDialogue; // the key answering the pop-up, then the rest
        Status status;
    } cases[] = {
        {"given up: back in the name field", true, {kEsc, kEsc}, Status::Cancelled},
        {"retried once the drive is ready", false, {kSpace, kEnter}, Status::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(kSingle);
        // Armed after Begin and just before the run, so that it strikes the check of the name and
        // not the set-up.
        HeadlessFailFileCall(1, FaultKind::NotReady, c.persistent);
        EXPECT_EQ(Run(kSingle, Text("list\r") + c.afterDialogue), c.status);
        // The pop-up stands six columns right of its stored place.
        EXPECT_EQ(ScreenText(Screen(5), 6, 6, 22), "THE DRIVE IS NOT READY");
        EXPECT_TRUE(ScreenShowsBlock(Screen(5), 41)) << "over the check message";
        // Read 5 answers the pop-up, so read 6 shows where the form went on: to the name after
        // giving up, to the final question after a retry that worked.
        EXPECT_EQ(Where(6, kSingle), c.persistent ? At::FirstName : At::Confirm);
        // A drive that is not ready must not be reported as a list that does not exist.
        EXPECT_FALSE(ScreenShowsBlock(Screen(6), 42));
        EXPECT_EQ(Bells(), 0);
        EXPECT_EQ(IsOpen(ListFcb), c.status == Status::Done);
    }
}

TEST_F(ListNameDialogueTest, WhatTheLastFunctionLeftUnclosedIsDropped) {
    // Three full blocks of one byte value, so that a write of zeros anywhere in the file would
    // show.
    const std::vector<uint8_t> before(3 * 512, 0x41);
    home.write('B', "LIST.DOC", before);
    Begin(kSingle);
    // Begin has just cleared the control blocks, so the list is opened after it. This is the state
    // a function leaves when it ends without closing its list.
    MakeFcb(ListFcb, 'B', "LIST", "DOC");
    FileStatus status = FileStatus::Failed;
    FcbOpen(ListFcb, status);
    ASSERT_EQ(status, FileStatus::Ok);
    ListFcb.setRecordSize(512);
    ListFcb.setRandomRecord(0);
    const std::vector<uint8_t> zeros(512, 0);
    // Overwrites the first block of the list and is never followed by a close.
    BlockWrite(ListFcb, zeros.data(), 1);
    // A copy of the block, because the dialogue may reset ListFcb and the test would then have no
    // way to ask about this open.
    Fcb earlier = ListFcb;

    EXPECT_EQ(Run(kSingle, {kEsc}), Status::Cancelled);
    // The dialogue drops the open file even though the user leaves it at once with Esc.
    EXPECT_FALSE(IsOpen(earlier));
    // Dropping is not closing: the block of zeros must not reach the list.
    EXPECT_EQ(home.read('B', "LIST.DOC"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.drive('B')),
                            std::filesystem::directory_iterator()),
              2)
        << "no copy of the unfinished writes is left beside the list";
}

TEST_F(ListNameDialogueTest, TheFileLayerRefusesNamesOutsideTheDriveDirectory) {
    namespace fs = std::filesystem;
    // A folder beside the drives, with a file that a name holding a path could reach from drive B.
    fs::create_directories(home.root() / "X");
    home.write('X', "SECRET.DOC", std::vector<uint8_t>(10, 1));
    for (const char* name : {"../X/SECR", "..", "/", "A/B", "\x01LIST", "LI.ST"}) {
        SCOPED_TRACE(name);
        Fcb fcb;
        // Both results start as success, so a routine that returns without setting them does not
        // pass for a refusal.
        bool ok = true;
        OpenNamedFile(fcb, false, ok, "DOC", 'B', name);
        EXPECT_FALSE(ok);
        // The block is made afresh, so that creating is tested with the name itself and not with
        // what the failed open left behind.
        MakeFcb(fcb, 'B', name, "DOC");
        FileStatus status = FileStatus::Ok;
        FcbCreate(fcb, status);
        EXPECT_EQ(status, FileStatus::Failed);
    }
    EXPECT_EQ(home.read('X', "SECRET.DOC"), std::vector<uint8_t>(10, 1));
    auto entries = [](const fs::path& dir) {
        return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    };
    // Counting the entries catches a file created in the wrong place, which reading the one known
    // file would miss.
    EXPECT_EQ(entries(home.root()), 4) << "A, B, D and X only";
    EXPECT_EQ(entries(home.drive('X')), 1);
    EXPECT_EQ(entries(home.drive('B')), 2) << "LIST.DOC and LIST2.DOC only";
}

TEST(UpcaseTextTest, OnlyTheSmallLettersChange) {
    const struct Case {
        std::string in, out;
    } cases[] = {
        {"abc xyz", "ABC XYZ"},
        {"Mixed9-z", "MIXED9-Z"},
        {"`{@[~", "`{@[~"},
        {"\x81\xA4\xE1", "\x9A\xA5\xE1"}, // ü and ñ have capitals, ß has none
        {"", ""},
    };
    // The third text holds the characters just outside the two ranges of letters: the backquote
    // and { stand next to a and z, @ and [ next to A and Z. A range wrong by one would change or
    // produce one of them.
    for (const Case& c : cases) {
        EditText text;
        text.assign(c.in);
        UpcaseText(text);
        EXPECT_EQ(std::string(text.view()), c.out);
    }
}

} // namespace
} // namespace rx
