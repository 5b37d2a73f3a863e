// Lists as address books: list -> vCard -> list and list -> folder of cards ->
// list byte for byte; UIDs that stay with their records; a folder's changed,
// removed and new cards reaching the list; conflict copies; refusals naming
// the card and the property; a list held by another copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "exchange/address_book.h"
#include "exchange/card_uids.h"
#include "support/list_fixture.h"
#include "support/other_copy.h"
#include "support/test_home.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ListFileBytes;

// Three records of eight fields. Mary's street is quoted because it holds a comma, Jurgen's name
// and town need more than ASCII, and Ann has a name alone, so empty values make the round trips
// too.
const std::string kClub = "NAME,STREET,TOWN,POSTCODE,PHONE,MOBILE,EMAIL,PAID\n"
                          "Mary O'Neil,\"12 Hill Rd, Flat 3\",Leeds,01234,0113 496,,m@x.org,yes\n"
                          "J\xC3\xBCrgen M\xC3\xBCller,Domstr. 4,K\xC3\xB6ln,50668,,0171 55,,no\n"
                          "Ann Lee,,,,,,,\n";

class AddressBook : public ::testing::Test {
  protected:
    // The list comes from the CSV import, and its bytes are kept in club as the reference for
    // later comparisons. A failed ASSERT here keeps the test body from running. For the cards only
    // the path is set; nothing is exported yet.
    void SetUp() override {
        ImportRequest r;
        r.listName = "CLUB";
        ASSERT_TRUE(ImportList(r, kClub, result, error)) << error;
        club = home.read('B', "CLUB.DOC");
        dir = (home.root() / "cards").string();
    }
    bool ExportDir() {
        CardExportRequest r;
        r.listName = "CLUB";
        return ExportVdir(r, dir, exported, error);
    }
    // With replace set, the import may overwrite a list that is already there, as CLUB is in most
    // tests here. ImportCards leaves replace at its default, because it makes lists that do not
    // exist yet.
    bool ImportDir(const std::string& name = "CLUB") {
        ImportRequest r;
        r.listName = name;
        r.replace = true;
        return ImportVdir(r, DefaultVcardMapping(), dir, result, skipped, error);
    }
    bool ImportCards(std::string_view text, const std::string& name = "NEW") {
        ImportRequest r;
        r.listName = name;
        return ImportVcards(r, DefaultVcardMapping(), text, result, error);
    }
    // The folder's files and their texts.
    std::map<std::string, std::string> Folder() {
        // The map sorts by file name, so two snapshots can be compared whole although a directory
        // is iterated in no fixed order. Reading in binary keeps the CRLF line ends as they are on
        // disk.
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            files[e.path().filename().string()] = s.str();
        }
        return files;
    }
    // Gives the first match in name order, or an empty name when no file holds the text.
    // Folder().at() would then throw, so a card that is missing ends the test instead of passing
    // unnoticed.
    std::string FileHolding(const std::string& text) {
        for (const auto& [name, content] : Folder())
            if (content.find(text) != std::string::npos) return name;
        return {};
    }
    // Replaces a file of the same name. The stream is a temporary that closes at the end of the
    // statement, so the text is on disk before the next call reads the folder.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(fs::path(dir) / name, std::ios::binary) << text;
    }
    test::TestHome home;
    ImportResult result;
    VdirExportResult exported;
    std::vector<std::string> skipped;
    std::string error, dir;
    Bytes club;
    std::string today = test::HeaderDateToday();
};

TEST_F(AddressBook, ListToCardsToListIsTheSameFile) {
    CardExportRequest r;
    // SetUp made the list as CLUB, so this export also relies on list names matching in either
    // case.
    r.listName = "club";
    std::string text;
    ASSERT_TRUE(ExportVcards(r, text, error)) << error;
    ASSERT_TRUE(ImportCards(text, "CLUB2")) << error;
    Bytes again = home.read('B', "CLUB2.DOC");
    // C, L, U and B are bytes 0 to 3 of the header, so byte 4 holds the "2" of CLUB2, where the
    // shorter name has a blank. With that byte evened out, the files must agree in every other
    // one.
    again[4] = ' '; // the name differs: CLUB2 against CLUB
    EXPECT_EQ(test::FirstDifference(again, club), "same");
    // The same UIDs on the next export, and in the imported list's side file.
    std::string second;
    ASSERT_TRUE(ExportVcards(r, second, error)) << error;
    EXPECT_EQ(second, text);
    CardUids a, b;
    ASSERT_TRUE(ReadCardUids('B', "CLUB", a, error)) << error;
    ASSERT_TRUE(ReadCardUids('B', "CLUB2", b, error)) << error;
    // Without this count, two empty UID lists would pass the comparison below.
    EXPECT_EQ(a.uids.size(), 3u);
    EXPECT_EQ(a.uids, b.uids);
    // Never in the list file.
    EXPECT_EQ(home.read('B', "CLUB.DOC"), club);
}

TEST_F(AddressBook, ListToFolderToListIsTheSameFileAndUidsStayWithRecords) {
    ASSERT_TRUE(ExportDir()) << error;
    EXPECT_EQ(exported.written, 3);
    const auto first = Folder();
    ASSERT_EQ(first.size(), 3u);
    // With the list file gone, the import has to build it from the cards alone, and the comparison
    // cannot be met by the old file still lying there.
    fs::remove(home.drive('B') / "CLUB.DOC");
    ASSERT_TRUE(ImportDir()) << error;
    EXPECT_EQ(test::FirstDifference(home.read('B', "CLUB.DOC"), club), "same");

    // A second export touches nothing.
    ASSERT_TRUE(ExportDir()) << error;
    EXPECT_EQ(exported.written, 0);
    EXPECT_EQ(exported.unchanged, 3);
    EXPECT_EQ(Folder(), first);

    // Mary's town changes and Ann is gone: Mary's card is rewritten under its
    // UID, Ann's card removed, Jurgen's left alone.
    const std::string mary = FileHolding("FN:Mary"), jurgen = FileHolding("FN:J");
    ImportRequest r;
    r.listName = "CLUB";
    r.replace = true;
    std::string changed = kClub;
    changed.replace(changed.find("Leeds"), 5, "York");
    // Ann's is the last line, and erase without a length cuts to the end of the text, which leaves
    // two records.
    changed.erase(changed.find("Ann Lee"));
    ASSERT_TRUE(ImportList(r, changed, result, error)) << error;
    ASSERT_TRUE(ExportDir()) << error;
    // The three cards of the first export are accounted for one by one: Mary's written, Jurgen's
    // unchanged, Ann's removed.
    EXPECT_EQ(exported.written, 1);
    EXPECT_EQ(exported.unchanged, 1);
    EXPECT_EQ(exported.removed, 1);
    const auto now = Folder();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_NE(now.at(mary).find("York"), std::string::npos);
    EXPECT_EQ(now.at(jurgen), first.at(jurgen));
}

TEST_F(AddressBook, AFolderChangedElsewhereChangesTheList) {
    ASSERT_TRUE(ExportDir()) << error;
    // Another address book changed Mary's phone and kept its own properties,
    // deleted Jurgen and added Bob; a sync tool left a conflict copy.
    const std::string mary = FileHolding("FN:Mary");
    std::string card = Folder().at(mary);
    // "TEL:0113 496" is 12 characters long: four for "TEL:" and eight for the number. If the card
    // did not hold it, find would give npos and replace would throw.
    card.replace(card.find("TEL:0113 496"), 12, "TEL:0113 999");
    // The foreign properties go in ahead of END:VCARD, so they are part of the card and not text
    // outside it.
    card.insert(card.find("END:VCARD"), "PRODID:-//Other//EN\r\nREV:2026-12-31T10:00:00Z\r\n");
    Write(mary, card);
    fs::remove(fs::path(dir) / FileHolding("FN:J"));
    Write("bob.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:bob\r\nFN:Bob Roe\r\n"
                     "EMAIL:bob@x.org\r\nEND:VCARD\r\n");
    Write("bob (conflicted copy).vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Other\r\nEND:VCARD\r\n");
    Write("ann.sync-conflict-20261231-1.vcf", "not a card");

    ASSERT_TRUE(ImportDir()) << error;
    // Both copies are reported, in name order. One of them holds no card at all, yet the import
    // succeeds, so such files are set aside by name and their text cannot make it fail.
    EXPECT_EQ(skipped, (std::vector<std::string>{"ann.sync-conflict-20261231-1.vcf",
                                                 "bob (conflicted copy).vcf"}));
    // The records that stay keep their order, with Ann moving up into Jurgen's place, and the new
    // card comes last. Bob's card has only FN and EMAIL, so his other fields are empty.
    EXPECT_EQ(
        home.read('B', "CLUB.DOC"),
        ListFileBytes("CLUB", today, today,
                      {"NAME", "STREET", "TOWN", "POSTCODE", "PHONE", "MOBILE", "EMAIL", "PAID"},
                      {{"Mary O'Neil", "12 Hill Rd, Flat 3", "Leeds", "01234", "0113 999", "",
                        "m@x.org", "yes"},
                       {"Ann Lee", "", "", "", "", "", "", ""},
                       {"Bob Roe", "", "", "", "", "", "bob@x.org", ""}}));
    // Bob is now known: the next export leaves every card where it is, and
    // Mary's card keeps the other program's properties.
    ASSERT_TRUE(ExportDir()) << error;
    EXPECT_EQ(exported.written, 0);
    // Mary, Ann and Bob. Bob's card counts although the export never wrote it: the import tied its
    // UID to his record.
    EXPECT_EQ(exported.unchanged, 3);
    EXPECT_NE(Folder().at(mary).find("PRODID"), std::string::npos);
}

TEST_F(AddressBook, ACardNewToTheListStaysInTheFolderUntilImported) {
    ASSERT_TRUE(ExportDir()) << error;
    Write("bob.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob\r\nFN:Bob\r\nEND:VCARD\r\n");
    ASSERT_TRUE(ExportDir()) << error;
    // The list has no record of this UID, so the card is counted as foreign and kept. Ann's card
    // in the folder test above was removed because the list had exported it before.
    EXPECT_EQ(exported.foreign, 1);
    EXPECT_EQ(Folder().count("bob.vcf"), 1u);
}

TEST_F(AddressBook, ARenamedListFindsItsCardsAndANewListOfAnOldNameGetsNewUids) {
    ASSERT_TRUE(ExportDir()) << error;
    const auto first = Folder();
    // The list under another name, without a side file: its records find
    // their cards by their values, so nothing is sent again.
    fs::copy_file(home.drive('B') / "CLUB.DOC", home.drive('B') / "PHX.DOC");
    fs::remove(home.drive('B') / "CLUB.DOC");
    CardExportRequest r;
    r.listName = "PHX";
    ASSERT_TRUE(ExportVdir(r, dir, exported, error)) << error;
    EXPECT_EQ(exported.written, 0);
    EXPECT_EQ(exported.unchanged, 3);
    // The old cards are recognised as PHX's own; had the match by value failed, they would count
    // as foreign and three new ones would be written.
    EXPECT_EQ(exported.foreign, 0);
    EXPECT_EQ(Folder(), first);
    ASSERT_TRUE(ImportDir("PHX")) << error;
    EXPECT_EQ(result.records, 3);

    // A new CLUB with other members does not inherit the old CLUB's UIDs.
    CardUids old;
    // Read before the new CLUB is imported and exported, since the same call on the same name
    // gives the new UIDs afterwards.
    ASSERT_TRUE(ReadCardUids('B', "CLUB", old, error)) << error;
    ImportRequest other;
    // This request needs no replace, because CLUB.DOC was removed above.
    other.listName = "CLUB";
    ASSERT_TRUE(ImportList(other, "NAME\nZoe\nYan\n", result, error)) << error;
    // A folder of its own keeps the old members' cards out of this export.
    dir = (home.root() / "other").string();
    ASSERT_TRUE(ExportDir()) << error;
    CardUids now;
    ASSERT_TRUE(ReadCardUids('B', "CLUB", now, error)) << error;
    // Each new UID is looked for among all the old ones, not just at its own position, so a UID
    // handed on to a different record is caught as well.
    for (const std::string& uid : now.uids)
        EXPECT_EQ(std::count(old.uids.begin(), old.uids.end(), uid), 0) << uid;
}

TEST_F(AddressBook, AFailedImportLeavesTheListAndAHeldListIsRefused) {
    ASSERT_TRUE(ExportDir()) << error;
    const std::string mary = FileHolding("FN:Mary");
    std::string card = Folder().at(mary);
    // 41 digits are one more than a field takes; the nine values of 40 in the next test pass this
    // check.
    card.replace(card.find("TEL:0113 496"), 12, "TEL:" + std::string(41, '9'));
    Write(mary, card);
    EXPECT_FALSE(ImportDir());
    // For a folder the message names the file and the person, where an import from one text gives
    // the card's number.
    EXPECT_NE(error.find(mary + " (Mary O'Neil), TEL (PHONE): the value is 41 characters"),
              std::string::npos)
        << error;
    EXPECT_EQ(home.read('B', "CLUB.DOC"), club);

    // Jurgen's card now lies in two files, his own and Mary's, so one UID turns up twice. The
    // import refuses the folder rather than choose one of them.
    Write(mary, Folder().at(FileHolding("FN:J")));
    EXPECT_FALSE(ImportDir());
    EXPECT_NE(error.find("hold the same UID"), std::string::npos) << error;
    EXPECT_EQ(home.read('B', "CLUB.DOC"), club);

    // Removing the duplicate leaves a folder that could be imported, so the refusal below can only
    // come from the other copy holding the list.
    fs::remove(fs::path(dir) / mary);
    {
        test::OtherCopy other('B', "CLUB", false);
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(ImportDir());
        EXPECT_NE(error.find("in use by another copy"), std::string::npos) << error;
        // Any character but 'c' ends the child without closing the list, so nothing is committed
        // and the file can still be compared with club.
        other.End('x');
    }
    EXPECT_EQ(home.read('B', "CLUB.DOC"), club);
}

TEST_F(AddressBook, CardsThatDoNotFitAListAreRefusedWithTheCardAndProperty) {
    // The card is left open on purpose of the cases, which add their own properties and then
    // END:VCARD.
    const std::string begin = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\n";
    std::string wide = begin;
    // F0 to F10 are eleven fields, and FN adds NAME, which makes the 12 in the message.
    for (int i = 0; i < 11; ++i) wide += "X-ROSTERIX-F" + std::to_string(i) + ":v\r\n";
    std::string wideValues; // nine fields of 40 characters besides NAME
    // Each value has exactly the 40 characters a field takes, so no single field is refused and
    // the check on the whole record is reached. The values alone come to 9 * 40 + 3 = 363
    // characters, within 422; what the record stores besides them brings it to 435.
    for (int i = 0; i < 9; ++i)
        wideValues += "X-ROSTERIX-F" + std::to_string(i) + ":" + std::string(40, 'v') + "\r\n";
    // Each message is the part of the error that must appear, not all of it. In the second case
    // the first card is sound, which shows that cards are counted from 1 and that the faulty one
    // is named.
    const struct {
        std::string text, message;
    } cases[] = {
        {begin + "NOTE:line\\nbreak\r\nEND:VCARD\r\n",
         "card 1 (Ann), NOTE (NOTE): a value cannot hold a line break"},
        {begin + "END:VCARD\r\n" + begin + "TEL:+44 \xE2\x82\xAC\r\nEND:VCARD\r\n",
         "card 2 (Ann), TEL (PHONE): the character \"\xE2\x82\xAC\" has no equivalent"},
        {begin + "EMAIL:" + std::string(41, 'e') + "\r\nEND:VCARD\r\n",
         "card 1 (Ann), EMAIL (EMAIL): the value is 41 characters long"},
        {wide + "END:VCARD\r\n", "the cards make 12 fields (NAME, F0, F1,"},
        {begin + wideValues + "END:VCARD\r\n",
         "card 1 (Ann): the record needs 435 bytes; a record holds at most 422"},
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nX-ROSTERIX-FIELDS:A|TOOLONGNAME\r\nEND:VCARD\r\n",
         "field 2 of the cards: the field name \"TOOLONGNAME\" is longer than 8"},
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Club\r\nEND:VCARD\r\n",
         "the cards hold no property that a field is mapped to"},
        {"name,town\r\n", "line 1: text outside a card"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ImportCards(c.text)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error << "\nwanted: " << c.message;
        // A refusal must leave no list behind. The cases also share one home and one list name, so
        // a leftover NEW.DOC would reach into the next case.
        EXPECT_FALSE(fs::exists(home.drive('B') / "NEW.DOC")) << c.message;
    }
}

TEST_F(AddressBook, TransliterateSpellsWhatTheListLacks) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xC5\x81ukasz\r\nEND:VCARD\r\n";
    // Without transliterate a letter the list lacks is refused, and the message still spells the
    // name as the card does.
    EXPECT_FALSE(ImportCards(card));
    EXPECT_NE(error.find("card 1 (\xC5\x81ukasz), FN (NAME)"), std::string::npos) << error;
    ImportRequest r;
    // The request is built here because ImportCards has no way to set transliterate.
    r.listName = "NEW";
    r.transliterate = true;
    ASSERT_TRUE(ImportVcards(r, DefaultVcardMapping(), card, result, error)) << error;
    EXPECT_EQ(result.transliterated, 1);
    // Only FN becomes a field, so the list has the single field NAME.
    EXPECT_EQ(home.read('B', "NEW.DOC"),
              ListFileBytes("NEW", today, today, {"NAME"}, {{"Lukasz"}}));
}

TEST_F(AddressBook, ConflictCopiesAreKnownByTheirNames) {
    for (const char* name :
         {"Ann (conflicted copy).vcf", "Ann (Bob's conflicted copy 2026-12-31).vcf",
          "ann.sync-conflict-20261231-101010-ABCDEF.vcf"})
        EXPECT_TRUE(IsConflictCopy(name)) << name;
    // The word "conflict" alone does not mark a copy. A match that is too wide would matter, since
    // the folder import skips such files and their records would be missing from the list.
    for (const char* name : {"ann.vcf", "conflict.vcf", "3e2ed944.vcf"})
        EXPECT_FALSE(IsConflictCopy(name)) << name;
}

} // namespace
} // namespace rx
