// ExportVcards, ExportVdir, and the making of lists from cards.
#include "exchange/address_book.h"

#include <algorithm>
#include <map>

#include "exchange/card_uids.h"
#include "exchange/vcard.h"
#include "lists/list_name_dialogue.h"
#include "platform/cp437.h"
#include "platform/host_files.h"
#include "storage/field_list.h"

namespace rx {

namespace {

// Matched without regard to case in EndsWithCardExtension but written as it stands. FolderUid also
// uses its length to cut a file name down to a UID.
constexpr std::string_view kCardExtension = ".vcf";

std::vector<std::string> InUtf8(const std::vector<std::string>& cp437) {
    std::vector<std::string> out;
    for (const std::string& s : cp437) out.push_back(Cp437ToUtf8(s));
    return out;
}

// The list, the UIDs of its records (the side file updated for new ones
// only once the cards are out) and the cards' text.
struct ListCards {
    // table.records[i], uids.uids[i] and cards[i] belong to the same record, so the three must
    // keep one order and length. The values in table stay in CP437 and are converted where a card
    // is made or compared.
    ListContents table;
    CardUids uids;
    std::vector<std::string> fields; // in UTF-8
    std::vector<std::string> cards;
};

// Fills out for both exports. known returns the side file as it was before this run, while
// out.uids holds the new assignment; ExportVdir needs both to tell a deleted record's card from
// one the list never had. Nothing is written here.
bool ReadListCards(const CardExportRequest& request, ListCards& out, CardUids& known,
                   std::string& error) {
    if (!ReadListContents(request.listName, request.drive, out.table, error)) return false;
    // Checked before any UID is assigned or card made, so a mistyped field name ends the export
    // with the list's real fields in the message.
    if (const std::vector<std::string> unknown =
            UnknownMappedFields(request.mapping, out.table.names);
        !unknown.empty()) {
        std::string fields;
        for (const std::string& f : out.table.names) fields += (fields.empty() ? "" : ", ") + f;
        error = "--map names " + unknown.front() + ", which is not a field of " + out.table.name +
                " (" + fields + ")";
        return false;
    }
    if (!ReadCardUids(request.drive, out.table.name, known, error)) return false;
    out.uids = AssignCardUids(known, out.table.records);
    out.fields = InUtf8(out.table.names);
    for (std::size_t i = 0; i < out.table.records.size(); ++i)
        out.cards.push_back(RecordCard(out.fields, InUtf8(out.table.records[i]), out.uids.uids[i],
                                       request.mapping));
    return true;
}

bool EndsWithCardExtension(std::string_view name) {
    // A name that is nothing but the extension is refused, so a UID cut from an accepted file name
    // is never empty.
    if (name.size() <= kCardExtension.size()) return false;
    return VcardUpcased(name.substr(name.size() - kCardExtension.size())) == ".VCF";
}

// A UID as a file name: itself when it is plain, else its digest.
std::string CardFileName(const std::string& uid) {
    // A leading dot is not plain because ReadFolder skips such names and would not find the card
    // again. A UID with a slash, such as "a/b", also fails the test and gets 32 hex digits and
    // ".vcf" as its name.
    const bool plain = !uid.empty() && uid.size() <= 200 && uid[0] != '.' &&
                       uid.find_first_not_of(
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@._-") ==
                           std::string::npos;
    if (plain) return uid + std::string(kCardExtension);
    return RecordDigest({uid}).substr(0, 32) + std::string(kCardExtension);
}

} // namespace

bool IsConflictCopy(std::string_view fileName) {
    // The name is put in capitals once, so the patterns below must be in capitals too. "Anna
    // (conflict 2).vcf" matches through its bracket, while a plain "conflict.vcf" is read as a
    // card.
    const std::string upper = VcardUpcased(fileName);
    return upper.find("CONFLICTED COPY") != std::string::npos ||
           upper.find(".SYNC-CONFLICT-") != std::string::npos ||
           upper.find("(CONFLICT") != std::string::npos;
}

bool ExportVcards(const CardExportRequest& request, std::string& text, std::string& error) {
    ListCards list;
    CardUids known;
    if (!ReadListCards(request, list, known, error)) return false;
    text.clear();
    for (const std::string& card : list.cards) text += card;
    // The side file is written last, so an export that fails while reading leaves the old UIDs in
    // place.
    return WriteCardUids(request.drive, list.table.name, list.uids, error);
}

namespace {

// The cards of a folder: each usable card file's name, with the cards it holds.
struct FolderCard {
    std::string file;
    Vcard card;
};

struct Folder {
    std::vector<FolderCard> cards;
    std::vector<std::string> conflicts; // conflict copies, not read
};

// Appends to folder, so callers pass an empty one. One unreadable or malformed card file fails the
// whole read, and neither caller goes on with a partly read folder.
bool ReadFolder(const std::string& dir, Folder& folder, std::string& error) {
    std::vector<std::string> names;
    if (!ListHostDirectory(dir, names, error)) return false;
    for (const std::string& name : names) {
        if (name[0] == '.' || !EndsWithCardExtension(name)) continue;
        if (IsConflictCopy(name)) {
            folder.conflicts.push_back(name);
            continue;
        }
        std::string text;
        if (!ReadHostFile(dir + "/" + name, text, error)) return false;
        std::vector<Vcard> cards;
        if (!ParseVcards(text, cards, error)) {
            error = name + ": " + error;
            return false;
        }
        // A file may hold several cards, so each entry carries its own copy of the file name.
        for (Vcard& c : cards) folder.cards.push_back({name, std::move(c)});
    }
    return true;
}

// The UID a folder's card is known by: its own, else its file's name.
std::string FolderUid(const FolderCard& c) {
    std::string uid = CardUid(c.card);
    // "anna.vcf" without a UID inside is known as "anna". The subtraction cannot wrap, because
    // ReadFolder keeps only names longer than the extension.
    if (uid.empty()) uid = c.file.substr(0, c.file.size() - kCardExtension.size());
    return uid;
}

// The values a folder's card holds for the list's fields.
std::vector<std::string> HeldValues(const Vcard& card, const ListCards& list,
                                    const std::vector<FieldMapping>& mapping) {
    std::vector<std::string> held;
    // Only values that map to the list's fields are compared, so other properties in a card do not
    // make it count as changed.
    for (const CardValue& v : CardValues(card, list.fields, mapping)) held.push_back(v.value);
    return held;
}

// A record the side file did not know (the list was renamed, copied or moved,
// or its side file lost) takes the UID of a card in the folder that holds
// exactly its values and no other record has, so it is not sent again as a
// new card.
void AdoptFolderUids(const CardExportRequest& request, const Folder& folder, const CardUids& known,
                     ListCards& list) {
    // Starts with every UID the list now holds and grows with each adoption, so no card is given
    // to two records. With two equal records and two equal cards under different UIDs, the first
    // record takes the first card and the second record the second.
    std::vector<std::string> claimed = list.uids.uids;
    std::vector<std::vector<std::string>> held;
    for (const FolderCard& c : folder.cards)
        held.push_back(HeldValues(c.card, list, request.mapping));
    for (std::size_t i = 0; i < list.cards.size(); ++i) {
        // A reference into list.uids, so an adopted UID is also the one that ExportVdir looks up
        // and writes to the side file.
        std::string& uid = list.uids.uids[i];
        if (std::find(known.uids.begin(), known.uids.end(), uid) != known.uids.end()) continue;
        const std::vector<std::string> values = InUtf8(list.table.records[i]);
        for (std::size_t k = 0; k < folder.cards.size(); ++k) {
            const std::string other = FolderUid(folder.cards[k]);
            if (held[k] != values ||
                std::find(claimed.begin(), claimed.end(), other) != claimed.end())
                continue;
            uid = other;
            claimed.push_back(other);
            // The card text was made with the UID just replaced, so it has to be made again.
            list.cards[i] = RecordCard(list.fields, values, uid, request.mapping);
            break;
        }
    }
}

} // namespace

bool ExportVdir(const CardExportRequest& request, const std::string& dir, VdirExportResult& result,
                std::string& error) {
    result = {};
    ListCards list;
    CardUids known;
    if (!ReadListCards(request, list, known, error)) return false;
    if (!MakeHostDirectory(dir, error)) return false;
    Folder folder;
    if (!ReadFolder(dir, folder, error)) return false;
    // The pointers lead into folder.cards, which must not grow or move from here on.
    std::map<std::string, const FolderCard*> byUid;
    for (const FolderCard& c : folder.cards) byUid.try_emplace(FolderUid(c), &c);
    // Has to run before the loops below: they look up cards by UID, and an adopted card would
    // otherwise be written a second time and its old file counted as foreign.
    AdoptFolderUids(request, folder, known, list);

    for (std::size_t i = 0; i < list.cards.size(); ++i) {
        const std::string& uid = list.uids.uids[i];
        std::string file = CardFileName(uid);
        if (const auto at = byUid.find(uid); at != byUid.end()) {
            // The card already there is left alone when it holds the record.
            file = at->second->file;
            if (HeldValues(at->second->card, list, request.mapping) ==
                InUtf8(list.table.records[i])) {
                ++result.unchanged;
                continue;
            }
        }
        if (!WriteHostFile(dir + "/" + file, list.cards[i], error)) return false;
        ++result.written;
    }
    // Cards of records deleted since the last export or import go; cards the
    // list never had stay until they are imported.
    for (const auto& [uid, card] : byUid) {
        if (std::find(list.uids.uids.begin(), list.uids.uids.end(), uid) != list.uids.uids.end())
            continue;
        if (std::find(known.uids.begin(), known.uids.end(), uid) == known.uids.end()) {
            ++result.foreign;
            continue;
        }
        if (!RemoveHostFile(dir + "/" + card->file, error)) return false;
        ++result.removed;
    }
    // Written only after all files are done. A run that stops earlier leaves the old side file, so
    // the next one still knows which cards belong to deleted records, and can adopt new cards
    // already written by their values.
    return WriteCardUids(request.drive, list.table.name, list.uids, error);
}

namespace {

// A card to import and how messages name it.
struct ImportCard {
    // Points into the caller's cards, which must outlive the call to ImportCards. An empty uid is
    // replaced by a new one when the side file is made.
    const Vcard* card;
    std::string label; // "card 3" or the file's name
    std::string uid;
};

bool ImportCards(const ImportRequest& request, const std::vector<FieldMapping>& mapping,
                 const std::vector<ImportCard>& cards, ImportResult& result, std::string& error) {
    std::vector<Vcard> all;
    for (const ImportCard& c : cards) all.push_back(*c.card);
    // The fields come from all the cards together, so each row gets the same columns.
    const std::vector<std::string> fields = CardFields(all, mapping);
    if (fields.empty()) {
        error = "the cards hold no property that a field is mapped to";
        return false;
    }
    if (fields.size() > static_cast<std::size_t>(kMaxFields)) {
        std::string names;
        for (const std::string& f : fields) names += (names.empty() ? "" : ", ") + f;
        error = "the cards make " + std::to_string(fields.size()) + " fields (" + names +
                "); a list has at most 10 (--map FIELD= leaves a field out)";
        return false;
    }
    // The first row is the heading of field names; card k (from 0) becomes rows[k + 1]. properties
    // has no heading row, so its index is k itself.
    ImportRows rows{fields};
    std::vector<std::vector<std::string>> properties;
    for (const ImportCard& c : cards) {
        std::vector<std::string>& row = rows.emplace_back();
        std::vector<std::string>& from = properties.emplace_back();
        for (const CardValue& v : CardValues(*c.card, fields, mapping)) {
            row.push_back(v.value);
            from.push_back(v.property);
        }
    }
    // Turns a row and column, both counted from 1, into words for a message. Row 1 is the heading,
    // so row 4 is cards[2], "card 3" in a .vcf text. Column 0 would wrap c to a huge number, hence
    // the test of column before c is used.
    const ImportPlaces places = [&](int row, int column) {
        const auto c = static_cast<std::size_t>(column - 1);
        if (row == 1) return "field " + std::to_string(column) + " of the cards";
        const auto k = static_cast<std::size_t>(row - 2);
        if (k >= cards.size()) return "card " + std::to_string(row - 1);
        std::string place = cards[k].label;
        if (const std::string name = CardLabel(*cards[k].card); !name.empty())
            place += " (" + name + ")";
        if (column > 0 && c < properties[k].size() && !properties[k][c].empty())
            place += ", " + properties[k][c];
        return place;
    };
    // Starts after the heading. rows[3][1] is passed on as row 4, column 2, the counting that
    // places expects.
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 0; c < fields.size(); ++c)
            if (rows[r][c].find_first_of("\r\n") != std::string::npos) {
                error = places(static_cast<int>(r) + 1, static_cast<int>(c) + 1) + " (" +
                        fields[c] + "): a value cannot hold a line break (--map " + fields[c] +
                        "= leaves the field out)";
                return false;
            }
    if (!ImportRowsAsList(request, rows, places, result, error)) return false;

    // The side file: each record's UID, with the digest of its values as stored.
    ListContents table;
    // The list is read back because the digests must match what a later export computes from the
    // stored records; the cards' own UTF-8 text can differ from it in bytes.
    if (!ReadListContents(result.listName, request.drive, table, error)) return false;
    CardUids uids;
    // Relies on the records standing in the order of the cards, since UIDs are matched to them by
    // position alone.
    for (std::size_t i = 0; i < cards.size() && i < table.records.size(); ++i) {
        uids.uids.push_back(cards[i].uid.empty() ? NewCardUid() : cards[i].uid);
        uids.digests.push_back(RecordDigest(table.records[i]));
    }
    return WriteCardUids(request.drive, result.listName, uids, error);
}

} // namespace

bool ImportVcards(const ImportRequest& request, const std::vector<FieldMapping>& mapping,
                  std::string_view text, ImportResult& result, std::string& error) {
    std::vector<Vcard> cards;
    if (!ParseVcards(text, cards, error)) return false;
    std::vector<ImportCard> list;
    // cards is complete before its addresses are taken and does not change afterwards, so the
    // pointers stay valid.
    for (std::size_t k = 0; k < cards.size(); ++k)
        list.push_back({&cards[k], "card " + std::to_string(k + 1), CardUid(cards[k])});
    return ImportCards(request, mapping, list, result, error);
}

bool ImportVdir(const ImportRequest& request, const std::vector<FieldMapping>& mapping,
                const std::string& dir, ImportResult& result, std::vector<std::string>& skipped,
                std::string& error) {
    result = {};
    skipped.clear();
    // The side file is named after the list in capitals.
    const std::string name = VcardUpcased(request.listName);
    // Checked before the name becomes part of the side file's path.
    if (!UsableListName(name)) {
        // The import itself gives the reason.
        return ImportRowsAsList(request, {}, {}, result, error);
    }
    Folder folder;
    if (!ReadFolder(dir, folder, error)) return false;
    skipped = folder.conflicts;
    if (folder.cards.empty()) {
        error = dir + " holds no cards: a list without records cannot be made";
        return false;
    }
    // Read before ImportCards replaces the side file, as the old record order is needed below.
    CardUids known;
    if (!ReadCardUids(request.drive, name, known, error)) return false;
    // The records the list had keep their order; new cards follow by file name.
    std::map<std::string, const FolderCard*> byUid;
    for (const FolderCard& c : folder.cards) {
        const auto [at, added] = byUid.try_emplace(FolderUid(c), &c);
        // A UID stands for one record, so two cards with the same one stop the import before a
        // list is made.
        if (!added) {
            error = at->second->file + " and " + c.file + " hold the same UID " + at->first;
            return false;
        }
    }
    std::vector<ImportCard> ordered;
    std::vector<bool> placed(folder.cards.size(), false);
    const auto add = [&](const FolderCard& c) {
        // The index comes from the card's address, so add must be given a reference into
        // folder.cards, never a copy.
        const auto i = static_cast<std::size_t>(&c - folder.cards.data());
        if (placed[i]) return;
        placed[i] = true;
        ordered.push_back({&c.card, c.file, FolderUid(c)});
    };
    // With c and a in the side file and cards a, b and c in the folder, the order becomes c, a, b.
    // A UID whose card is gone is passed over, so its record is not in the new list.
    for (const std::string& uid : known.uids)
        if (const auto at = byUid.find(uid); at != byUid.end()) add(*at->second);
    std::vector<const FolderCard*> rest;
    // Takes in the cards already placed as well; add skips those. The stable sort keeps cards with
    // equal labels in the order the folder was read.
    for (const FolderCard& c : folder.cards) rest.push_back(&c);
    std::stable_sort(rest.begin(), rest.end(), [](const FolderCard* a, const FolderCard* b) {
        return CardLabel(a->card) < CardLabel(b->card);
    });
    for (const FolderCard* c : rest) add(*c);
    return ImportCards(request, mapping, ordered, result, error);
}

} // namespace rx
