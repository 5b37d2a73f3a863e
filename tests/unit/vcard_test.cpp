// vCard reading and writing: a corpus of cards as phones, mail programs and
// address books write them, with the fields and values each maps to; the
// files refused; lines folded and values escaped on the way out; --map.
#include <gtest/gtest.h>

#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"

namespace rx {
namespace {

// One card file and what must come out of it. The text goes through ParseVcards, then CardFields
// gives the names and CardValues one row for each card, its values in the order of fields.
struct CorpusCase {
    const char* source;
    std::string text;
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> values; // one row per card
    // Last in the struct so that a case can leave it out in its braces and get the default
    // mapping; only the --map case gives its own.
    std::vector<FieldMapping> mapping = DefaultVcardMapping();
};

// The entries of map are applied on top of the default mapping, so properties they don't name keep
// their default field. The check is an EXPECT because an ASSERT returns without a value and can't
// stand in a function that returns one.
std::vector<FieldMapping> Mapped(std::string_view map) {
    std::vector<FieldMapping> m = DefaultVcardMapping();
    std::string error;
    EXPECT_TRUE(ParseVcardMapping(map, false, m, error)) << error;
    return m;
}

TEST(VcardCorpus, EachCardMapsToItsFields) {
    // Some expected strings are cut after a hex escape, as in "Domstra\xC3\x9F" "e 4": an escape
    // takes in every hex digit that follows it, so the e would become part of it. Each case holds
    // a rule of its own. The AGENT card inside another adds neither a card nor a value, so 555
    // appears nowhere. Byte 92 without a charset in a 2.1 card is a Windows-1252 apostrophe.
    // Unfolding "Spring", line break, " field" drops the break and one space and gives
    // "Springfield". A second EMAIL, or a TEL left over once PHONE and MOBILE are filled, gives no
    // field.
    const CorpusCase cases[] = {
        {"phone, 2.1 quoted-printable in UTF-8 with soft line breaks",
         "BEGIN:VCARD\r\nVERSION:2.1\r\n"
         "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BC=\r\nller\r\n"
         "TEL;CELL;PREF:+49 171 1234567\r\nTEL;HOME:0221 987\r\n"
         "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Domstra=C3=9Fe 4;K=C3=B6ln;;50668;\r\n"
         "EMAIL;HOME:j@example.de\r\nEND:VCARD\r\n",
         {"NAME", "STREET", "CITY", "ZIP", "PHONE", "MOBILE", "EMAIL"},
         {{"J\xC3\xBCrgen M\xC3\xBCller",
           "Domstra\xC3\x9F"
           "e 4",
           "K\xC3\xB6ln", "50668", "0221 987", "+49 171 1234567", "j@example.de"}}},
        {"old phone, 2.1 bare parameters in ISO-8859-1, an AGENT card inside",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1:Sj\xF6gren;Ulla\n"
         "TEL;WORK;VOICE:08-123 45\nAGENT:\nBEGIN:VCARD\nVERSION:2.1\nFN:Assistant\n"
         "TEL:555\nEND:VCARD\nNOTE;CHARSET=ISO-8859-1:K\xE4r v\xE4n\nEND:VCARD\n",
         {"NAME", "PHONE", "NOTE"},
         {{"Ulla Sj\xC3\xB6gren", "08-123 45", "K\xC3\xA4r v\xC3\xA4n"}}},
        {"mail program, 2.1 without a charset in Windows-1252, a base64 photo",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ren\xE9\x92s caf\xE9\r\n"
         "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n /9j/4AAQSkZJRgABAQ\r\n AAAQABAAD\r\n\r\n"
         "EMAIL;PREF;INTERNET:rene@example.fr\r\nEND:VCARD\r\n",
         {"NAME", "EMAIL"},
         {{"Ren\xC3\xA9\xE2\x80\x99s caf\xC3\xA9", "rene@example.fr"}}},
        {"address book, 3.0 grouped, folded, escaped, two cards",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;;Dr.;\r\nFN:Dr. John Smith\r\n"
         "item1.EMAIL;type=INTERNET;type=pref:john@example.com\r\n"
         "item1.X-ABLabel:_$!<Other>!$_\r\n"
         "item2.ADR;type=WORK:;;1 Main St\\, Apt 2;Spring\r\n field;IL;62701;USA\r\n"
         "NOTE:Treasurer\\; joined 1998\\, renewed\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nFN:Jane Doe\r\n"
         "TEL;type=CELL;type=VOICE;type=pref:(555) 010-0199\r\nEND:VCARD\r\n",
         {"NAME", "STREET", "CITY", "STATE", "ZIP", "COUNTRY", "MOBILE", "EMAIL", "NOTE"},
         {{"Dr. John Smith", "1 Main St, Apt 2", "Springfield", "IL", "62701", "USA", "",
           "john@example.com", "Treasurer; joined 1998, renewed"},
          {"Jane Doe", "", "", "", "", "", "(555) 010-0199", "", ""}}},
        {"web mail, 3.0 several TEL and EMAIL: the first untyped, the typed one to MOBILE",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nN:Lee;Ann;;;\nTEL;TYPE=HOME:111\n"
         "TEL;TYPE=CELL:222\nTEL;TYPE=WORK:333\nEMAIL;TYPE=INTERNET:a@x.org\n"
         "EMAIL;TYPE=INTERNET:b@x.org\nEND:VCARD\n",
         {"NAME", "PHONE", "MOBILE", "EMAIL"},
         {{"Ann Lee", "111", "222", "a@x.org"}}},
        {"4.0: a tel: URI, a quoted list of types, a caret line break in a parameter",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ana Lima\r\nN:Lima;Ana;;;\r\n"
         "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+55-11-5555-0100\r\n"
         "ADR;LABEL=\"Rua A, 1^nS\xC3\xA3o Paulo\";TYPE=home:;;Rua A\\, 1;S\xC3\xA3o Paulo;SP;;\r\n"
         "END:VCARD\r\n",
         {"NAME", "STREET", "CITY", "STATE", "MOBILE"},
         {{"Ana Lima", "Rua A, 1", "S\xC3\xA3o Paulo", "SP", "+55-11-5555-0100"}}},
        {"a card of this program: X-ROSTERIX-FIELDS keeps order and empty fields",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nN:Smith;John;;;\r\n"
         "X-ROSTERIX-MEMBER-20NO:0042\r\n"
         "X-ROSTERIX-FIELDS:LAST|FIRST|MEMBER NO|PHONE\r\nUID:1\r\nEND:VCARD\r\n",
         {"LAST", "FIRST", "MEMBER NO", "PHONE"},
         {{"Smith", "John", "0042", ""}}},
        {"--map names other properties and types",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Bo\nORG:Chess Club;Juniors\nTEL;TYPE=work:9\n"
         "TEL;TYPE=home:8\nEND:VCARD\n",
         {"CLUB", "WORKTEL", "NAME", "PHONE"}, // the fields of --map first
         {{"Chess Club;Juniors", "9", "Bo", "8"}},
         Mapped("club=ORG, worktel=TEL;TYPE=work")},
    };
    // The ASSERTs leave the whole test, so a case that fails one of them also keeps the cases
    // after it from running.
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.source);
        std::vector<Vcard> cards;
        std::string error;
        ASSERT_TRUE(ParseVcards(c.text, cards, error)) << error;
        // The names are gathered over all the cards of the file, and their order counts. In the
        // address book case MOBILE comes only from the second card, so the first has an empty
        // value there.
        ASSERT_EQ(CardFields(cards, c.mapping), c.fields);
        // Must hold before the loop, which uses the index of a card to pick its row of c.values.
        ASSERT_EQ(cards.size(), c.values.size());
        for (std::size_t k = 0; k < cards.size(); ++k) {
            std::vector<std::string> got;
            // A field the card has nothing for still yields an entry, with an empty value, so each
            // row is as wide as the list of fields.
            for (const CardValue& v : CardValues(cards[k], c.fields, c.mapping))
                got.push_back(v.value);
            EXPECT_EQ(got, c.values[k]) << "card " << k + 1;
        }
    }
}

TEST(VcardCorpus, AQuotedPrintableNoteKeepsItsLineBreak) {
    // Outlook writes line breaks of a note as =0D=0A; the import refuses them later.
    std::vector<Vcard> cards;
    std::string error;
    // Traced: =0D=0A gives a carriage return and a line feed inside the value, the bare = at the
    // end of the line is a soft break that joins the next line, and =3D there gives an equals
    // sign. The value is therefore a, CR LF, b=c.
    ASSERT_TRUE(ParseVcards("BEGIN:VCARD\nVERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0Ab=\n"
                            "=3Dc\nEND:VCARD\n",
                            cards, error))
        << error;
    // VERSION is kept in the card's version member and not among its properties, so NOTE is the
    // only one counted.
    ASSERT_EQ(cards[0].properties.size(), 1u);
    EXPECT_EQ(cards[0].properties[0].value, "a\r\nb=c");
    EXPECT_EQ(cards[0].version, "2.1");
}

TEST(VcardParse, FilesThatAreNotCardsAreRefusedWithTheirLine) {
    const struct {
        std::string text, message;
    } cases[] = {
        {"", "the file holds no cards"},
        {"\r\n\r\n", "the file holds no cards"},
        {"name,town\nSmith,Leeds\n", "line 1: text outside a card"},
        {"BEGIN:VCARD\nFN:A\n", "line 1: a card without its END:VCARD"},
        {"BEGIN:VCARD\nFN A\nEND:VCARD\n", "line 2: a line of a card without a colon"},
        {"BEGIN:VCARD\nF N:A\nEND:VCARD\n", "line 2: \"F N\" is not the name of a property"},
        {"BEGIN:VCARD\nFN;CHARSET=KOI8-R:A\nEND:VCARD\n", "line 2: the charset KOI8-R is not read"},
        {"BEGIN:VCARD\nVERSION:5.0\nEND:VCARD\n", "line 1: a card of version 5.0"},
        {"BEGIN:VCARD\nVERSION:3.0\nFN:\xE9\nEND:VCARD\n",
         "line 3: the value of FN is not valid UTF-8"},
        {"BEGIN:VCARD\nEND:VCARD\nx\n", "line 3: text outside a card"},
        // Found by the fuzz target: base64 is text too, so it could not be written again.
        {"BEGIN:VCARD\nVERSION:3.0\nN;ENCODING=b:\xD6;\nEND:VCARD\n",
         "line 3: the value of N is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        std::vector<Vcard> cards;
        std::string error;
        EXPECT_FALSE(ParseVcards(c.text, cards, error)) << c.message;
        // Only the start of the error is compared, so a message may go on after the part given in
        // the table.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
    }
}

TEST(VcardWrite, LinesAreFoldedAt75OctetsWithoutSplittingACharacter) {
    std::string out;
    // "NOTE:" is 5 octets, so these 70 fill the first line to exactly 75.
    std::string value(70, 'a');
    value += "\xC3\xA9\xC3\xA9\xC3\xA9"; // é three times: the fold falls between them
    value += std::string(80, 'b');
    AppendVcardLine(out, "NOTE", value);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < out.size();) {
        const std::size_t end = out.find("\r\n", start);
        // Each line, the last included, must end in CR LF. The ASSERT also ends the loop: npos + 2
        // wraps round to 1, and the search would start over.
        ASSERT_NE(end, std::string::npos);
        lines.push_back(out.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "NOTE:" + std::string(70, 'a')); // 75 octets: é does not fit
    for (const std::string& l : lines) EXPECT_LE(l.size(), 75u);
    EXPECT_EQ(lines[1].substr(0, 7), " \xC3\xA9\xC3\xA9\xC3\xA9");
    std::vector<Vcard> cards;
    std::string error;
    // Reading the folded line back shows that unfolding removes just what folding put in.
    ASSERT_TRUE(ParseVcards("BEGIN:VCARD\r\n" + out + "END:VCARD\r\n", cards, error)) << error;
    EXPECT_EQ(cards[0].properties[0].value, value);
}

TEST(VcardWrite, ARecordBecomesACardAndComesBack) {
    const std::vector<std::string> fields = {"NAME",   "STREET", "CITY", "POSTCODE", "PHONE",
                                             "MOBILE", "EMAIL",  "PAID", "TEL"};
    // The values are chosen for what writing must do to them: a comma inside one part of ADR, a
    // semicolon and a backslash to escape, and an empty MOBILE.
    const std::vector<std::string> values = {
        "Mary Ann O'Neil",  "12 Hill Rd, Flat 3", "Leeds",        "LS1 4AB", "0113 496 0000", "",
        "mary@example.org", "yes; 2026\\27",      "0113 496 0001"};
    const std::string card = RecordCard(fields, values, "uid-1", DefaultVcardMapping());
    // The whole card is compared, so the order of its lines is fixed too. STREET, CITY and
    // POSTCODE share one ADR, as its third, fourth and sixth parts; the semicolons between parts
    // stay bare while the comma within the street is escaped. N takes the last word of NAME as the
    // family name. MOBILE is empty and gets no line.
    EXPECT_EQ(card, "BEGIN:VCARD\r\nVERSION:3.0\r\n"
                    "FN:Mary Ann O'Neil\r\n"
                    "N:O'Neil;Mary Ann;;;\r\n"
                    "ADR:;;12 Hill Rd\\, Flat 3;Leeds;;LS1 4AB;\r\n"
                    "TEL:0113 496 0000\r\n"
                    "EMAIL:mary@example.org\r\n"
                    "X-ROSTERIX-PAID:yes\\; 2026\\\\27\r\n"
                    "TEL:0113 496 0001\r\n"
                    "X-ROSTERIX-FIELDS:NAME|STREET|CITY|POSTCODE|PHONE|MOBILE|EMAIL|PAID|TEL\r\n"
                    "UID:uid-1\r\n"
                    "END:VCARD\r\n");
    std::vector<Vcard> cards;
    std::string error;
    ASSERT_TRUE(ParseVcards(card, cards, error)) << error;
    // X-ROSTERIX-FIELDS brings back the order of the fields and the empty MOBILE, which has no
    // other trace in the card. Both TEL lines lack a type, so only their order and this list tell
    // PHONE from TEL.
    ASSERT_EQ(CardFields(cards, DefaultVcardMapping()), fields);
    std::vector<std::string> back;
    for (const CardValue& v : CardValues(cards[0], fields, DefaultVcardMapping()))
        back.push_back(v.value);
    EXPECT_EQ(back, values);
    EXPECT_EQ(CardUid(cards[0]), "uid-1");

    // A name written family first gives N its parts the right way round.
    EXPECT_NE(RecordCard({"NAME"}, {"Lee, Ann Marie"}, "u", DefaultVcardMapping())
                  .find("FN:Lee\\, Ann Marie\r\nN:Lee;Ann Marie;;;\r\n"),
              std::string::npos);

    // Two fields for one place: the second keeps its own property.
    const std::string twice =
        RecordCard({"CITY", "TOWN", "LAST"}, {"Leeds", "York", "Lee"}, "u", DefaultVcardMapping());
    // Without a NAME field, FN is made from LAST. The search covers several lines at once, so they
    // must also follow each other directly.
    EXPECT_NE(twice.find("FN:Lee\r\nN:Lee;;;;\r\nADR:;;;Leeds;;;\r\nX-ROSTERIX-TOWN:York\r\n"),
              std::string::npos)
        << twice;
}

TEST(VcardMapping, EntriesAndTheirRefusals) {
    std::vector<FieldMapping> m = DefaultVcardMapping();
    std::string error;
    // With false the text is a list parted by commas. Names may be in small letters: mobil here is
    // the field MOBIL below.
    ASSERT_TRUE(ParseVcardMapping("mobil=TEL;TYPE=cell, nick=NICKNAME, note=", false, m, error))
        << error;
    // MOBILE gave way to MOBIL (same property), NOTE is left out.
    const std::string card =
        RecordCard({"MOBIL", "MOBILE", "NICK", "NOTE"}, {"1", "2", "Bob", "x"}, "u", m);
    // A field that lost its property is still written, as X-ROSTERIX-MOBILE, while one mapped to
    // nothing is not: FIELDS follows NICKNAME directly, with no line for NOTE between them.
    EXPECT_NE(card.find("TEL;TYPE=cell:1\r\nX-ROSTERIX-MOBILE:2\r\nNICKNAME:Bob\r\nX-ROSTERIX-"
                        "FIELDS"),
              std::string::npos)
        << card;
    // With true the text is a file with one entry on a line, where comment lines and blank lines
    // are skipped and spaces may surround the equals sign.
    ASSERT_TRUE(ParseVcardMapping("# club file\nPOST = ADR.code;TYPE=home\n\n", true, m, error))
        << error;
    // The code is the sixth part of ADR, hence the five semicolons before LS1.
    EXPECT_NE(RecordCard({"POST"}, {"LS1"}, "u", m).find("ADR;TYPE=home:;;;;;LS1;\r\n"),
              std::string::npos);

    const struct {
        std::string text, message;
    } bad[] = {
        {"NAME", "mapping \"NAME\": FIELD=PROPERTY expected"},
        {"=FN", "mapping \"=FN\": a field name has 1 to 8 characters"},
        {"LONGFIELD=FN", "a field name has 1 to 8 characters"},
        {"A=ADR", "ADR needs a component (ADR.locality)"},
        {"A=ADR.town", "\"town\" is not a component of ADR"},
        {"A=TEL.x", "only N and ADR have components"},
        {"A=TEL;PREF=1", "only one TYPE=type may follow the property"},
        {"A=UID", "UID is written by the program itself"},
        {"A=T L", "\"T L\" is not the name of a property"},
        {"A=BOGUS", "BOGUS is not a vCard property (write an extension as X-BOGUS)"},
    };
    for (const auto& b : bad) {
        // A fresh copy for each entry, so that no case depends on what an earlier one did to the
        // mapping.
        std::vector<FieldMapping> m2 = DefaultVcardMapping();
        EXPECT_FALSE(ParseVcardMapping(b.text, false, m2, error)) << b.text;
        // The message is looked for anywhere in the error, because most rows leave out the opening
        // that quotes the entry.
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

} // namespace
} // namespace rx
