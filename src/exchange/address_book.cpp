// ExportVcards, ExportVdir, and the making of lists from cards.
#include "exchange/address_book.h"

#include <algorithm>
#include <map>

#include "exchange/card_uids.h"
#include "exchange/vcard.h"
#include "platform/cp437.h"
#include "platform/host_files.h"

namespace rx {

namespace {

constexpr std::string_view kCardExtension = ".vcf";

std::vector<std::string> InUtf8(const std::vector<std::string>& cp437) {
    std::vector<std::string> out;
    for (const std::string& s : cp437) out.push_back(Cp437ToUtf8(s));
    return out;
}

// The list, the UIDs of its records (the side file updated for new ones
// only once the cards are out) and the cards' text.
struct ListCards {
    ListContents table;
    CardUids uids;
    std::vector<std::string> fields; // in UTF-8
    std::vector<std::string> cards;
};

bool ReadListCards(const CardExportRequest& request, ListCards& out, CardUids& known,
                   std::string& error) {
    if (!ReadListContents(request.listName, request.drive, out.table, error)) return false;
    if (!ReadCardUids(request.drive, out.table.name, known, error)) return false;
    out.uids = AssignCardUids(known, out.table.records);
    out.fields = InUtf8(out.table.names);
    for (std::size_t i = 0; i < out.table.records.size(); ++i)
        out.cards.push_back(RecordCard(out.fields, InUtf8(out.table.records[i]), out.uids.uids[i],
                                       request.mapping));
    return true;
}

bool EndsWithCardExtension(std::string_view name) {
    if (name.size() <= kCardExtension.size()) return false;
    return VcardUpcased(name.substr(name.size() - kCardExtension.size())) == ".VCF";
}

// A UID as a file name: itself when it is plain, else its digest.
std::string CardFileName(const std::string& uid) {
    const bool plain = !uid.empty() && uid.size() <= 200 && uid[0] != '.' &&
                       uid.find_first_not_of(
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@._-") ==
                           std::string::npos;
    if (plain) return uid + std::string(kCardExtension);
    return RecordDigest({uid}).substr(0, 32) + std::string(kCardExtension);
}

} // namespace

bool IsConflictCopy(std::string_view fileName) {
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
        for (Vcard& c : cards) folder.cards.push_back({name, std::move(c)});
    }
    return true;
}

// The UID a folder's card is known by: its own, else its file's name.
std::string FolderUid(const FolderCard& c) {
    std::string uid = CardUid(c.card);
    if (uid.empty()) uid = c.file.substr(0, c.file.size() - kCardExtension.size());
    return uid;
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
    std::map<std::string, const FolderCard*> byUid;
    for (const FolderCard& c : folder.cards) byUid.try_emplace(FolderUid(c), &c);

    for (std::size_t i = 0; i < list.cards.size(); ++i) {
        const std::string& uid = list.uids.uids[i];
        std::string file = CardFileName(uid);
        if (const auto at = byUid.find(uid); at != byUid.end()) {
            // The card already there is left alone when it holds the record.
            file = at->second->file;
            std::vector<std::string> held;
            for (const CardValue& v : CardValues(at->second->card, list.fields, request.mapping))
                held.push_back(v.value);
            if (held == InUtf8(list.table.records[i]) &&
                CardFields({at->second->card}, request.mapping) == list.fields) {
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
    return WriteCardUids(request.drive, list.table.name, list.uids, error);
}

} // namespace rx
