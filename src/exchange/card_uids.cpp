// The side file of card UIDs: reading, writing and matching records to UIDs.
#include "exchange/card_uids.h"

#include <algorithm>
#include <random>

#include "platform/home.h"
#include "platform/host_files.h"
#include "platform/sha256.h"

namespace rx {

namespace {

constexpr std::string_view kHeading =
    "# Rosterix card UIDs: UID, tab, digest of the record, in record order\n";

// A UID as the side file can hold it: printable, without tabs or line breaks.
bool UsableUid(std::string_view uid) {
    if (uid.empty() || uid.size() > 255) return false;
    for (const char c : uid)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace

std::string CardUidsPath(char drive, const std::string& name) {
    return DriveDirectory(drive - 'A' + 1) + "/" + name + ".uids";
}

bool ReadCardUids(char drive, const std::string& name, CardUids& known, std::string& error) {
    known = {};
    const std::string path = CardUidsPath(drive, name);
    std::string text;
    if (!ReadHostFile(path, text, error)) {
        // No side file yet: every record gets a new UID.
        std::vector<std::string> files;
        std::string ignored;
        if (!ListHostDirectory(DriveDirectory(drive - 'A' + 1), files, ignored)) return true;
        for (const std::string& f : files)
            if (f == name + ".uids") return false;
        return true;
    }
    int line = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view l = std::string_view(text).substr(start, end - start);
        start = end + 1;
        ++line;
        if (l.empty() || l[0] == '#') continue;
        const std::size_t tab = l.find('\t');
        const std::string_view uid = l.substr(0, tab);
        const std::string_view digest = tab == std::string_view::npos ? "" : l.substr(tab + 1);
        if (tab == std::string_view::npos || !UsableUid(uid) || digest.size() != 64 ||
            digest.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
            error = path + ", line " + std::to_string(line) +
                    ": damaged (remove the file to give every card a new UID)";
            return false;
        }
        known.uids.emplace_back(uid);
        known.digests.emplace_back(digest);
    }
    return true;
}

bool WriteCardUids(char drive, const std::string& name, const CardUids& uids, std::string& error) {
    std::string text(kHeading);
    for (std::size_t i = 0; i < uids.uids.size(); ++i) {
        if (!UsableUid(uids.uids[i])) continue;
        text += uids.uids[i] + "\t" + uids.digests[i] + "\n";
    }
    return WriteHostFile(CardUidsPath(drive, name), text, error);
}

std::string RecordDigest(const std::vector<std::string>& values) {
    std::string joined;
    for (const std::string& v : values) joined += v + '\n';
    return Sha256Hex(reinterpret_cast<const unsigned char*>(joined.data()), joined.size());
}

CardUids AssignCardUids(const CardUids& known,
                        const std::vector<std::vector<std::string>>& records) {
    CardUids out;
    out.uids.resize(records.size());
    for (const auto& r : records) out.digests.push_back(RecordDigest(r));
    std::vector<bool> used(known.uids.size(), false);
    // Unchanged records first, wherever they moved.
    for (std::size_t i = 0; i < records.size(); ++i)
        for (std::size_t k = 0; k < known.uids.size(); ++k)
            if (!used[k] && known.digests[k] == out.digests[i]) {
                used[k] = true;
                out.uids[i] = known.uids[k];
                break;
            }
    // A changed record keeps the UID of its position, when the side file is
    // this list's: some record is unchanged. (A side file left behind by a
    // list deleted or renamed gives a new list of its name nothing.)
    const bool ours = std::find(used.begin(), used.end(), true) != used.end();
    for (std::size_t i = 0; ours && i < records.size(); ++i)
        if (out.uids[i].empty() && i < known.uids.size() && !used[i]) {
            used[i] = true;
            out.uids[i] = known.uids[i];
        }
    for (std::string& uid : out.uids)
        if (uid.empty()) uid = NewCardUid();
    return out;
}

std::string NewCardUid() {
    static std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string uid;
    for (int i = 0; i < 16; ++i) {
        unsigned b = device() & 0xFF;
        if (i == 6) b = (b & 0x0F) | 0x40; // version 4
        if (i == 8) b = (b & 0x3F) | 0x80; // the RFC 4122 variant
        if (i == 4 || i == 6 || i == 8 || i == 10) uid += '-';
        uid += kHex[b >> 4];
        uid += kHex[b & 15];
    }
    return uid;
}

} // namespace rx
