// Export and import of lists as CSV and TSV: the round trip, the equality of an
// imported list with one keyed in through the record forms, every limit with
// its message and no file left behind, quoting, line ends and accents.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "exchange/list_exchange.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/trash.h"
#include "startup/main_program.h"
#include "support/list_fixture.h"
#include "support/other_copy.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::Bytes;
using test::ListFileBytes;

// Each test gets its own fixture, so it starts with a fresh home and no lists on drive B. Import
// and Export wrap ImportList and ExportList for the plain requests and share the error string.
// Import also leaves its counts in result. Tests that need replace, a delimiter, an encoding or
// given names build an ImportRequest themselves and call ImportList directly. What was written is
// then read back from drive B as raw bytes and compared with ListFileBytes, which builds the
// expected file without the import code.
class ListExchange : public ::testing::Test {
  protected:
    bool Import(std::string_view text, std::string name = "NEW", bool truncate = false,
                TextFormat format = TextFormat::Csv) {
        ImportRequest request;
        request.listName = std::move(name);
        request.truncate = truncate;
        request.format = format;
        // A message left by an earlier call would otherwise still be there to satisfy a later
        // search in error.
        error.clear();
        return ImportList(request, text, result, error);
    }
    std::string Export(const std::string& name, TextFormat format = TextFormat::Csv) {
        ExportRequest request;
        request.listName = name;
        request.format = format;
        std::string text;
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void. After a failed export the caller goes on with whatever text holds, and its
        // own comparison reports that too.
        EXPECT_TRUE(ExportList(request, text, error)) << error;
        return text;
    }
    bool Exists(const std::string& file) { return std::filesystem::exists(home.drive('B') / file); }
    // Only the list files: no shadow or temporary file is ever left on the drive.
    std::vector<std::string> DriveFiles() {
        std::vector<std::string> names;
        // One level only: a folder on the drive counts as one name, and what is inside it is not
        // listed.
        for (const auto& e : std::filesystem::directory_iterator(home.drive('B')))
            names.push_back(e.path().filename().string());
        // The directory iterator gives its entries in no fixed order, so they are sorted before a
        // test compares the whole vector.
        std::sort(names.begin(), names.end());
        return names;
    }
    test::TestHome home;
    ImportResult result;
    std::string error;
    // Read once per test, so every expected header of one test carries the same date.
    std::string today = test::HeaderDateToday();
};

TEST_F(ListExchange, AnImportedListIsTheListTheRecordFormsWrite) {
    // The same list keyed in through main-menu choice 1.
    HeadlessPushScan(Scan::F1);
    // Choice 1, list ABC, 3 fields, Enter at the final question, then the three field names. They
    // are typed in small and mixed case and stored in capitals.
    HeadlessPushText("1\rabc\r3\r\rname\rStreet\rtown\r\r");
    HeadlessPushText("Smith\rHigh St\rLeeds\r\r");
    // F10 ends this record after its first value, so street and town stay empty. The matching CSV
    // row is "Jones,,".
    HeadlessPushText("Jones");
    HeadlessPushScan(Scan::F10);
    HeadlessPushText("7\r2\r");
    HeadlessSetExhaustedLimit(0);
    MainProgram();
    const Bytes keyed = home.read('B', "ABC.DOC");
    // The keyed file is checked against independently built bytes first. Without this, a fault
    // shared by the forms and the import would pass the comparison below unseen.
    ASSERT_EQ(keyed, ListFileBytes("ABC", today, today, {"NAME", "STREET", "TOWN"},
                                   {{"Smith", "High St", "Leeds"}, {"Jones", "", ""}}));

    ASSERT_TRUE(Import("name,Street,town\r\nSmith,High St,Leeds\r\nJones,,\r\n", "abc2")) << error;
    // The list name stands at the start of the file, padded with blanks, so index 3 holds the "2"
    // of ABC2 where ABC has a blank.
    Bytes imported = home.read('B', "ABC2.DOC");
    imported[3] = ' '; // the name differs: ABC2 against ABC
    EXPECT_EQ(test::FirstDifference(imported, keyed), "same");
    EXPECT_EQ(result.records, 2);
    EXPECT_EQ(result.fields, 3);
}

TEST_F(ListExchange, RoundTripKeepsEveryRecordByteForByte) {
    // The text is already in the form the export writes, or the comparison below could not hold:
    // names in capitals, CR LF line ends, quotes only around values with a comma or a quote, inner
    // quotes doubled. The last row, ",,,", is a record of four empty values and not a blank line,
    // so it must survive.
    const std::string csv = "FIRST,LAST,CITY,NOTE\r\n"
                            "John,Smith,\"New York, NY\",\"said \"\"hi\"\"\"\r\n"
                            "Anna,M\xC3\xBCller,K\xC3\xB6ln,caf\xC3\xA9 \xE2\x94\x82 \xC2\xBD\r\n"
                            ",,,\r\n";
    ASSERT_TRUE(Import(csv, "one")) << error;
    EXPECT_EQ(Export("one"), csv); // the accents and the line character come back as themselves
    // The second list is made from the exported text, so a loss in either direction shows up as a
    // difference between the two files.
    ASSERT_TRUE(Import(Export("one"), "two")) << error;
    // ONE and TWO have the same length, so overwriting three bytes of the name is enough to make
    // the headers comparable.
    Bytes a = home.read('B', "ONE.DOC"), b = home.read('B', "TWO.DOC");
    b[0] = 'O', b[1] = 'N', b[2] = 'E';
    EXPECT_EQ(test::FirstDifference(a, b), "same");
    // é is one CP437 byte in the file.
    EXPECT_EQ(a, ListFileBytes("ONE", today, today, {"FIRST", "LAST", "CITY", "NOTE"},
                               {{"John", "Smith", "New York, NY", "said \"hi\""},
                                {"Anna", "M\x81ller", "K\x94ln", "caf\x82 \xB3 \xAB"},
                                {"", "", "", ""}}));
}

// With a single field, an empty record has no separator to show it is there. CSV therefore writes
// it as a pair of quotes, while TSV, which has no quoting, writes a blank line that the import
// must read as a record.
TEST_F(ListExchange, EmptyRecordsOfAOneFieldListComeBack) {
    using Records = std::vector<std::vector<std::string>>;
    // Three empty records become three lines of "" in CSV; in TSV they are three bare line feeds
    // after the one that ends NOTE. The second list puts empty records between and after filled
    // ones, so a blank line at the end of the text counts as well.
    const struct {
        Records records;
        std::string csv, tsv; // what the export writes
    } lists[] = {
        {{{""}, {""}, {""}}, "NOTE\r\n\"\"\r\n\"\"\r\n\"\"\r\n", "NOTE\n\n\n\n"},
        {{{"a"}, {""}, {"b"}, {""}}, "NOTE\r\na\r\n\"\"\r\nb\r\n\"\"\r\n", "NOTE\na\n\nb\n\n"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.csv);
        // The list is written straight to the drive, so the export is tested on known bytes and
        // not on what an import made.
        home.write('B', "ONE.DOC", ListFileBytes("ONE", today, today, {"NOTE"}, list.records));
        for (const TextFormat format : {TextFormat::Csv, TextFormat::Tsv}) {
            const std::string text = Export("one", format);
            EXPECT_EQ(text, format == TextFormat::Csv ? list.csv : list.tsv);
            ASSERT_TRUE(Import(text, "back", false, format)) << error;
            EXPECT_EQ(home.read('B', "BACK.DOC"),
                      ListFileBytes("BACK", today, today, {"NOTE"}, list.records));
            // The Import helper never asks to replace, so BACK.DOC must go before the other format
            // is imported under the same name.
            std::filesystem::remove(home.drive('B') / "BACK.DOC");
        }
    }
    // Elsewhere blank lines are skipped: in a CSV, and in a TSV of more fields.
    const struct {
        std::string text;
        TextFormat format;
        Records records;
    } blanks[] = {
        {"N\n\na\n\n", TextFormat::Csv, {{"a"}}},
        {"A\tB\n\n1\t2\n\n", TextFormat::Tsv, {{"1", "2"}}},
        {"\nN\ra\r\rb\r", TextFormat::Tsv, {{"a"}, {""}, {"b"}}}, // CR line ends
    };
    for (const auto& b : blanks) {
        SCOPED_TRACE(b.text);
        ASSERT_TRUE(Import(b.text, "blank", false, b.format)) << error;
        // The width of the first record tells which header the text had: one value means N, two
        // mean A and B.
        const std::vector<std::string> names = b.records[0].size() == 1
                                                   ? std::vector<std::string>{"N"}
                                                   : std::vector<std::string>{"A", "B"};
        EXPECT_EQ(home.read('B', "BLANK.DOC"),
                  ListFileBytes("BLANK", today, today, names, b.records));
        std::filesystem::remove(home.drive('B') / "BLANK.DOC");
    }
}

TEST_F(ListExchange, LineEndsBomAndTsv) {
    // The three bytes in front are the UTF-8 byte-order mark. It has to be skipped, or it would
    // become part of the first field name.
    ASSERT_TRUE(Import("\xEF\xBB\xBFname\nSmith\n", "lf")) << error;
    ASSERT_TRUE(Import("name\r\nSmith", "crlf")) << error; // no line end after the last row
    ASSERT_TRUE(Import("name\tcity\nSmith\t\"Leeds\"\n", "tsv", false, TextFormat::Tsv)) << error;
    EXPECT_EQ(home.read('B', "LF.DOC"), ListFileBytes("LF", today, today, {"NAME"}, {{"Smith"}}));
    EXPECT_EQ(home.read('B', "CRLF.DOC"),
              ListFileBytes("CRLF", today, today, {"NAME"}, {{"Smith"}}));
    // TSV has no quoting: the quotes are part of the value.
    EXPECT_EQ(Export("tsv", TextFormat::Tsv), "NAME\tCITY\nSmith\t\"Leeds\"\n");
    // Trailing blanks are dropped, as the record form drops them.
    ASSERT_TRUE(Import("name\nSmith   \n", "blanks")) << error;
    EXPECT_EQ(home.read('B', "BLANKS.DOC"),
              ListFileBytes("BLANKS", today, today, {"NAME"}, {{"Smith"}}));
}

TEST_F(ListExchange, EveryLimitIsRefusedWithItsRowAndColumnAndNoFile) {
    // One character more than the 40 a value may have.
    const std::string v41(41, 'x');
    // Row 1 is the header, so 254 records fill rows 2 to 255 and the 255th record stands in row
    // 256, the row the message names.
    std::string rows255 = "N\n";
    for (int i = 0; i < 255; ++i) rows255 += "a\n";
    // Each value has exactly 40 characters and passes the limit on a single value. Only the total
    // is too large: the ten values take 400 bytes, and the message counts 460 for the whole record
    // against the 422 there is room for.
    std::string wide = "A,B,C,D,E,F,G,H,I,J\n";
    for (int i = 0; i < 10; ++i) wide += std::string(40, 'v') + (i < 9 ? "," : "\n");
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"A,B,C,D,E,F,G,H,I,J,K\n1\n", "row 1, column 11: a list has at most 10 fields"},
        {"LONGNAME9\n1\n", "row 1, column 1: the field name \"LONGNAME9\" is longer than 8"},
        {"A,\n1,2\n", "row 1, column 2: a field needs a name"},
        {"Name,Town,NAME\n1\n", "row 1, column 3: the field name \"NAME\" is that of column 1"},
        {"A,B\n1,2,3\n", "row 2, column 3: the row has 3 values"},
        {"A\n" + v41 + "\n", "row 2, column 1 (A): the value is 41 characters long"},
        {rows255, "row 256, column 1: a list holds at most 254 records"},
        {wide, "row 2, column 1: the record needs 460 bytes; a record holds at most 422"},
        {"A\n\xE2\x82\xAC\n",
         "row 2, column 1 (A): the character \"\xE2\x82\xAC\" has no equivalent"},
        {"A\n\xE2\x94\x9C\n",
         "row 2, column 1 (A): the character \"\xE2\x94\x9C\" cannot be stored"},
        {"A\n\"x\ny\"\n", "row 2, column 1: a value cannot hold a line break"},
        {"A\n\"x\n", "not well-formed CSV"},
        {"A\nx\"y\n", "line 2: not well-formed CSV"},
        {"A\n\xC3\x28\n", "line 2: the file is not valid UTF-8"},
        {"A\n", "the file holds no records"},
        {"", "the file is empty"},
    };
    // Every case imports under the same name, NEW. That works only because a refused import leaves
    // nothing behind, which the last check of each pass confirms.
    for (const Case& c : cases) {
        EXPECT_FALSE(Import(c.text)) << c.message;
        // The wanted texts are parts of the message, so wording around them may change without
        // breaking the test.
        EXPECT_NE(error.find(c.message), std::string::npos) << error << "\nwanted: " << c.message;
        EXPECT_TRUE(DriveFiles().empty()) << c.message;
    }
    EXPECT_FALSE(Import("A\n1\n", "bad.name"));
    EXPECT_NE(error.find("is not a list name"), std::string::npos) << error;
}

TEST_F(ListExchange, AnExistingListIsKeptUnlessReplaced) {
    ASSERT_TRUE(Import("A\n1\n", "same")) << error;
    // Kept for two checks: that the refused import changes nothing, and that the trash later holds
    // exactly these bytes.
    const Bytes before = home.read('B', "SAME.DOC");
    EXPECT_FALSE(Import("A\n2\n", "same"));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(home.read('B', "SAME.DOC"), before);

    ImportRequest request;
    request.listName = "same";
    request.replace = true;
    // The new text has another field name and another value, so a file mixed from old and new
    // content could not match.
    ASSERT_TRUE(ImportList(request, "B\n2\n", result, error)) << error;
    EXPECT_EQ(home.read('B', "SAME.DOC"), ListFileBytes("SAME", today, today, {"B"}, {{"2"}}));
    EXPECT_EQ(DriveFiles(), (std::vector<std::string>{std::string(kTrashFolder), "SAME.DOC"}));
    // The list replaced waits in the trash, byte for byte.
    std::vector<TrashEntry> trash;
    // Drives are numbered from A as 1, so 2 is drive B.
    ASSERT_TRUE(ListTrash(2, trash, error)) << error;
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_EQ(home.read('B', std::string(kTrashFolder) + "/" + trash[0].fileName), before);

    // An import refused leaves the trash as it was.
    EXPECT_FALSE(ImportList(request, "B\n" + std::string(41, 'x') + "\n", result, error));
    // The value of 41 characters is refused before the old list is moved, so there is still just
    // one entry.
    ASSERT_TRUE(ListTrash(2, trash, error)) << error;
    EXPECT_EQ(trash.size(), 1u);

    // On a drive without hard links the trash keeps a copy.
    const Bytes second = home.read('B', "SAME.DOC");
    // The replacement has the parameters of linkat and fails with EPERM, as that call does on a
    // file system without hard links. This drives the trash onto its copying path.
    SetTrashLinkCall([](int, const char*, int, const char*, int) {
        errno = EPERM;
        return -1;
    });
    // The outcome is kept in a variable so that the normal link call is restored before anything
    // is asserted. A failing ASSERT leaves the test at once and would leave the failing call in
    // place for the tests that follow.
    const bool replaced = ImportList(request, "C\n3\n", result, error);
    SetTrashLinkCall(nullptr);
    ASSERT_TRUE(replaced) << error;
    ASSERT_TRUE(ListTrash(2, trash, error)) << error;
    ASSERT_EQ(trash.size(), 2u);
    // Entry 1 is the list replaced last, so the listing gives the earlier one first.
    EXPECT_EQ(home.read('B', std::string(kTrashFolder) + "/" + trash[1].fileName), second);
    EXPECT_EQ(home.read('B', "SAME.DOC"), ListFileBytes("SAME", today, today, {"C"}, {{"3"}}));
}

TEST_F(ListExchange, TruncateShortensAndCounts) {
    const std::string v45(45, 'y');
    ASSERT_TRUE(Import("Longername,b\n" + v45 + ",z\n", "cut", true)) << error;
    // Two cuts are counted: the name Longername goes to LONGERNA, 10 characters to 8, and the
    // value goes from 45 to 40. The short name b and the value z are not counted.
    EXPECT_EQ(result.shortened, 2);
    EXPECT_EQ(home.read('B', "CUT.DOC"),
              ListFileBytes("CUT", today, today, {"LONGERNA", "B"}, {{std::string(40, 'y'), "z"}}));
    // A record over 422 bytes loses characters from its last values until it fits.
    std::string wide = "A,B,C,D,E,F,G,H,I,J\n";
    // The same record that is refused without truncate. It needs 460 bytes and has 422, so 38
    // characters must go.
    for (int i = 0; i < 10; ++i) wide += std::string(40, 'v') + (i < 9 ? "," : "\n");
    ASSERT_TRUE(Import(wide, "wide", true)) << error;
    const Bytes file = home.read('B', "WIDE.DOC");
    // Three blocks of 512 bytes. The third starts at 1024, so 1024 + 511 is the last byte of the
    // file.
    EXPECT_EQ(file.size(), 1536u);
    // Cut to exactly the 422 bytes of room: the last mark is the record's last byte.
    EXPECT_EQ(file[1024 + 510], 0xC3);
    EXPECT_EQ(file[1024 + 511], 0xAE);
    // What the cut leaves is stored as the form stores it: no trailing blank.
    std::string blankCut = "A,B,C,D,E,F,G,H,I,J\n";
    for (int i = 0; i < 9; ++i) blankCut += std::string(40, 'v') + ",";
    // The record is again 38 bytes too long, so the last value of 40 characters loses its 38 w's.
    // That leaves "v" and a blank, and the blank must then be dropped too. Trimming before the cut
    // alone would miss it.
    blankCut += "v " + std::string(38, 'w') + "\n";
    ASSERT_TRUE(Import(blankCut, "blankcut", true)) << error;
    std::vector<std::string> values(9, std::string(40, 'v'));
    values.push_back("v");
    EXPECT_EQ(home.read('B', "BLANKCUT.DOC"),
              ListFileBytes("BLANKCUT", today, today,
                            {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, {values}));
    // A name whose first 8 characters are blank is no name.
    EXPECT_FALSE(Import("        XY,B\n1,2\n", "noname", true));
    EXPECT_NE(error.find("row 1, column 1: a field needs a name"), std::string::npos) << error;
    // The refusal holds with truncate set as well, and it leaves no file.
    EXPECT_FALSE(Exists("NONAME.DOC"));
}

TEST_F(ListExchange, ExportOfAMissingOrEmptyList) {
    ExportRequest request;
    request.listName = "nothere";
    std::string text;
    EXPECT_FALSE(ExportList(request, text, error));
    // The whole message is compared here, which also shows that the name typed in small letters is
    // reported in capitals.
    EXPECT_EQ(error, "there is no list NOTHERE on drive B:");
    // A file with a header and no record is a readable list, so this refusal differs from that of
    // a missing one.
    home.write('B', "EMPTY.DOC", test::HeaderBytes("EMPTY", today, today, 0));
    request.listName = "empty";
    EXPECT_FALSE(ExportList(request, text, error));
    EXPECT_NE(error.find("holds no records"), std::string::npos) << error;
    request.listName = "x";
    request.drive = 'D'; // no such folder: the drive is not ready
    EXPECT_FALSE(ExportList(request, text, error));
    EXPECT_NE(error.find("drive D: is not ready"), std::string::npos) << error;
}

TEST_F(ListExchange, AListAnotherCopyHoldsOrAnUnreadableNameIsNamedAsSuch) {
    ASSERT_TRUE(Import("A\n1\n", "held")) << error;
    const Bytes held = home.read('B', "HELD.DOC");
    // A folder with the name of a list file: the name exists but cannot be opened as a list.
    std::filesystem::create_directory(home.drive('B') / "FOLDER.DOC");
    // The second copy has HELD open, while the third is only creating MAKING. The last argument
    // chooses between the two.
    test::OtherCopy holding('B', "HELD", false), creating('B', "MAKING", true);
    // Without both locks in place the cases below would not meet a list in use and would prove
    // nothing.
    ASSERT_TRUE(holding.held() && creating.held());
    const std::string inUse = " on drive B: is in use by another copy of the program";
    struct Case {
        const char* name;
        bool replace;
        std::string error;
    };
    // HELD is refused with and without replace, so asking to replace does not override the lock.
    // FOLDER asks to replace, so its refusal is about what it is and not about the name being
    // taken.
    const Case imports[] = {
        {"held", false, "the list HELD" + inUse},
        {"held", true, "the list HELD" + inUse},
        {"making", false, "the list MAKING" + inUse},
        {"folder", true, "FOLDER.DOC on drive B: cannot be read as a list"},
    };
    for (const Case& c : imports) {
        SCOPED_TRACE(c.name);
        ImportRequest request;
        request.listName = c.name;
        request.replace = c.replace;
        EXPECT_FALSE(ImportList(request, "B\n2\n", result, error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(home.read('B', "HELD.DOC"), held);
    // Case 1 differs from case 0 only in replace, which an export does not have, so it is left
    // out.
    for (const Case& c : {imports[0], imports[2], imports[3]}) {
        SCOPED_TRACE(c.name);
        ExportRequest request;
        request.listName = c.name;
        std::string text;
        EXPECT_FALSE(ExportList(request, text, error));
        EXPECT_EQ(error, c.error);
    }
}

// An import with the options of a spreadsheet's export from elsewhere.
struct Bent {
    const char* what;
    std::string text;
    ImportRequest request;
    std::vector<std::string> names;                // of the list made
    std::vector<std::vector<std::string>> records; // in CP437
    // Values changed, not characters. The first case changes five characters but expects 4,
    // because the last value has both its \xC5\x91 and its euro sign spelled out and counts once.
    int transliterated;
};

// Lets each row of a table set its own options inside the initializer. It takes a plain function
// pointer, so the lambdas passed to it cannot capture anything.
ImportRequest With(void (*set)(ImportRequest&)) {
    ImportRequest r;
    r.listName = "BENT";
    set(r);
    return r;
}

TEST_F(ListExchange, ImportsThatBend) {
    const Bent cases[] = {
        {"transliterated: L, O, A, EUR, ö",
         "Name,Town\n\xC5\x81ukasz,\xC3\x98rsted\n\xC3\x81"
         "d\xC3\xA1m,Gy\xC5\x91r \xE2\x82\xAC\n",
         With([](ImportRequest& r) { r.transliterate = true; }),
         {"NAME", "TOWN"},
         {{"Lukasz", "Orsted"}, {"Ad\xA0m", "Gy\x94r EUR"}},
         4},
        {"a semicolon file",
         "Name;Town\n\"Lee; Ann\";Leeds,UK\n",
         With([](ImportRequest&) {}),
         {"NAME", "TOWN"},
         {{"Lee; Ann", "Leeds,UK"}},
         0},
        {"a tab in a CSV, quoted commas not counted",
         "\"a,b,c\"\tTown\nx\ty\n",
         With([](ImportRequest& r) { r.truncate = true; }),
         {"A,B,C", "TOWN"},
         {{"x", "y"}},
         0},
        {"--delimiter over the detection",
         "A,B;C\n1,2;3\n",
         With([](ImportRequest& r) { r.delimiter = ';'; }),
         {"A,B", "C"},
         {{"1,2", "3"}},
         0},
        {"Windows-1252: ü and the euro sign",
         "Name\nM\xFCller \x80\n",
         With([](ImportRequest& r) {
             // Both options are needed: the encoding turns byte 80h into the euro sign, and
             // transliteration then spells it EUR, because the list's character set lacks it. The
             // \xFC has a place in that set and is not counted.
             r.encoding = TextEncoding::Windows1252;
             r.transliterate = true;
         }),
         {"NAME"},
         {{"M\x81ller EUR"}},
         1},
        {"ISO-8859-1: é and ß",
         "Name\nJos\xE9 Stra\xDF"
         "e\n",
         With([](ImportRequest& r) { r.encoding = TextEncoding::Iso8859_1; }),
         {"NAME"},
         {{"Jos\x82 Stra\xE1"
           "e"}},
         0},
        {"UTF-8 keeps skipping its byte-order mark",
         "\xEF\xBB\xBFName;Town\nA;B\n",
         With([](ImportRequest&) {}),
         {"NAME", "TOWN"},
         {{"A", "B"}},
         0},
        {"--names: every row a record",
         "Ann Lee,ann@example.org,12\nBob,bob@example.org,13\n",
         With([](ImportRequest& r) {
             // Given in small letters and stored in capitals, like names from a header row. With
             // names given, the first row of the text is a record.
             r.names = {"name", "email", "age"};
         }),
         {"NAME", "EMAIL", "AGE"},
         {{"Ann Lee", "ann@example.org", "12"}, {"Bob", "bob@example.org", "13"}},
         0},
    };
    for (const Bent& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the name BENT and none asks to replace, so the list of the previous case
        // has to go first.
        std::filesystem::remove(home.drive('B') / "BENT.DOC");
        ASSERT_TRUE(ImportList(c.request, c.text, result, error)) << error;
        EXPECT_EQ(result.transliterated, c.transliterated);
        EXPECT_EQ(home.read('B', "BENT.DOC"),
                  ListFileBytes("BENT", today, today, c.names, c.records));
    }
}

TEST_F(ListExchange, RefusalsOfTheImportsThatBendLeaveNoFile) {
    std::string many = "Name\n";
    // Value k stands in row k + 1. The first 20 are listed, rows 2 to 21, and the other three
    // appear only as "and 3 more". The table uses this text twice, once for the start of the
    // message and once for its end.
    for (int k = 1; k <= 23; ++k) many += "\xC5\x81" + std::to_string(k) + "\n";
    struct Case {
        std::string text;
        ImportRequest request;
        std::string message;
    } cases[] = {
        // Every value with a character the list lacks, up to 20, then a count.
        {"Name,Town\nA,\xC5\x81"
         "x\n\xE2\x82\xAC,B\nC,D\n",
         With([](ImportRequest&) {}),
         "2 values hold characters the list's character set lacks (--transliterate spells them "
         "with its letters): row 2, column 2 (TOWN) \"\xC5\x81\"; row 3, column 1 (NAME) "
         "\"\xE2\x82\xAC\""},
        {many, With([](ImportRequest&) {}),
         "23 values hold characters the list's character set lacks"},
        {many, With([](ImportRequest&) {}), "row 21, column 1 (NAME) \"\xC5\x81\"; and 3 more"},
        // A character with no spelling in the list's letters stays refused.
        {"Name\n\xE4\xB8\xAD\n", With([](ImportRequest& r) { r.transliterate = true; }),
         "row 2, column 1 (NAME): the character \"\xE4\xB8\xAD\" has no equivalent"},
        {"Name\n\xE2\x82\xAC\n", With([](ImportRequest&) {}),
         "(--transliterate spells it with the list's letters)"},
        // A first row that cannot name the fields points to --names.
        {"Ann,12\nBob,13\n", With([](ImportRequest&) {}),
         "row 1, column 2: \"12\" is a value, not a field name: the first row must name the "
         "fields; if the file has no such row, give the names with --names NAME1,NAME2,..."},
        {"Ann,ann@example.org\n", With([](ImportRequest&) {}),
         "row 1, column 2: \"ann@example.org\" is a value, not a field name"},
        {"Ann Marie Lee,x\n", With([](ImportRequest&) {}),
         "is longer than 8 characters (--truncate shortens it); the first row must name the "
         "fields; if the file has no such row, give the names with --names"},
        {"Ann,Lee\n", With([](ImportRequest& r) { r.names = {"firstname9"}; }),
         "--names, name 1: the field name \"firstname9\" is longer than 8 characters "
         "(--truncate shortens it)"},
        {"Ann,Lee,x\n", With([](ImportRequest& r) {
             // Two names against rows of three values. The names are not part of the file, so the
             // first row is already checked as a record, and the message speaks of row 1.
             r.names = {"a", "b"};
         }),
         "row 1: the row has 3 values but --names gives 2 fields"},
        // Encodings: a byte Windows-1252 leaves undefined; a file that is not UTF-8.
        {"Name\nA\x81\n", With([](ImportRequest& r) { r.encoding = TextEncoding::Windows1252; }),
         "line 2: the byte 81h is no character of the file's encoding"},
        {"Name\nM\xFCller\n", With([](ImportRequest&) {}),
         "line 2: the file is not valid UTF-8 (--encoding windows-1252 or iso-8859-1"},
        {"Name\nA\x85\n", With([](ImportRequest& r) { r.encoding = TextEncoding::Iso8859_1; }),
         "row 2, column 1 (NAME): a control character cannot be stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(ImportList(c.request, c.text, result, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(DriveFiles().empty());
    }
}

TEST(DetectDelimiter, TheSeparatorTheFirstRowUsesMostOutsideQuotes) {
    // Only the first row counts: "single" has no separator, so the semicolons of the second row do
    // not matter and the comma is the default. In "a;b,c;d" two semicolons beat one comma, and the
    // tie in "a,b;c" goes to the comma. Semicolons inside quotes are not counted.
    const std::pair<std::string, char> cases[] = {
        {"a,b,c\n", ','},
        {"a;b;c\n", ';'},
        {"a\tb\n", '\t'},
        {"\"x;y;z\",b\n", ','},
        {"a;b,c;d\n", ';'},
        {"single\nx;y;z\n", ','},
        {"a,b;c\n", ','},
        {"\xEF\xBB\xBF"
         "a;b\n",
         ';'},
    };
    for (const auto& [text, delimiter] : cases) EXPECT_EQ(DetectDelimiter(text), delimiter) << text;
}

} // namespace
} // namespace rx
