// The trash of a drive: a list deleted, or replaced by an import, waits in the
// folder .trash of its drive directory, where no directory search looks, so it
// can be restored. Each drive keeps its last kTrashKept lists deleted, and the
// last kTrashReplacedKept lists each list name had before an import replaced
// them: a list replaced at every sync never pushes a deleted one out.
//
// A file in the trash is named "YYYYMMDD-HHMMSS-NN-NAME.DOC" (deleted) or
// "YYYYMMDD-HHMMSS-NN+NAME.DOC" (replaced): the local time it went, a number
// that orders those of one second, and its name on the drive. Sorting the
// names sorts them by age.
#pragma once

#include <string>
#include <vector>

namespace rx {

inline constexpr int kTrashKept = 20;
inline constexpr int kTrashReplacedKept = 3;
inline constexpr const char* kTrashFolder = ".trash";

struct TrashEntry {
    std::string fileName;  // in the trash folder
    std::string listName;  // the list's name, without the extension
    std::string when;      // "YYYY-MM-DD HH:MM:SS", when it went
    bool replaced = false; // replaced by an import rather than deleted
};

// The lists in the trash of drive n (1 = A ... 11 = K), oldest first. An
// empty trash, or none, is an empty list. false with a reason when the
// drive's directory cannot be read.
bool ListTrash(int drive, std::vector<TrashEntry>& entries, std::string& error);

// Keeps a copy of the list file `fileName` of drive n, which an import is
// about to replace, in its trash as a second name of the same file, so that
// nothing is copied and no room is needed; the file itself stays. trashName:
// the name it has there. false with a reason.
bool LinkIntoTrash(int drive, const std::string& fileName, std::string& trashName,
                   std::string& error);

// The call LinkIntoTrash makes the second name with (linkat). Where the file
// system has no hard links (or refuses this one), the trash gets a copy of the
// file instead. Tests put in a call that fails as such a file system does.
using TrashLinkCall = int (*)(int fromDir, const char* from, int toDir, const char* to, int flags);
void SetTrashLinkCall(TrashLinkCall call);

// Takes a name LinkIntoTrash made out of the trash again.
void DropFromTrash(int drive, const std::string& trashName);

// For the file service: moves fileName of the drive directory dirFd into its
// trash (a rename). 0, or the errno of the failure.
int MoveIntoTrash(int dirFd, const std::string& fileName);

enum class RestoreResult : uint8_t { Done, NameTaken, Failed };

// Moves trash file `trashName` of drive n back into the drive as `fileName`
// (a rename: no room needed). NameTaken when a file of that name, in any
// spelling, is there already.
RestoreResult RestoreFromTrash(int drive, const std::string& trashName, const std::string& fileName,
                               std::string& error);

} // namespace rx
