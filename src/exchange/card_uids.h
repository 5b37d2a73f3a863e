// The UIDs of a list's cards, kept beside the list in its drive's folder as
// NAME.uids (a name no directory search lists), never in the list file: so
// the same record keeps its UID from one export to the next, and a sync tool
// sees a changed card, not a new one.
#pragma once

#include <string>
#include <vector>

namespace rx {

// The UID and a digest of the values of each record, in record order, as the
// last export or import of the list's cards left them.
struct CardUids {
    std::vector<std::string> uids;
    std::vector<std::string> digests;
};

// The side file's path for list name (in capitals) on drive.
std::string CardUidsPath(char drive, const std::string& name);

// Reads the side file; a missing one is an empty table. false with the line
// and a one-line reason when it is damaged.
bool ReadCardUids(char drive, const std::string& name, CardUids& known, std::string& error);
// Replaces the side file as a whole.
bool WriteCardUids(char drive, const std::string& name, const CardUids& uids, std::string& error);

// The digest of a record's values.
std::string RecordDigest(const std::vector<std::string>& values);

// A UID for each record: an unchanged record (the same values) keeps its UID
// wherever it moved; a changed one the UID of its position if no unchanged
// record took it and some record is unchanged (else the side file is taken
// for another list's); any other gets a new random one.
CardUids AssignCardUids(const CardUids& known,
                        const std::vector<std::vector<std::string>>& records);

// A new random UID (RFC 4122 version 4 form).
std::string NewCardUid();

} // namespace rx
