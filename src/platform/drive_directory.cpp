// Drive directories: opened, listed, searched for one name, a name changed.
#include "platform/drive_directory.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/directory_names.h"
#include "platform/home.h"
#include "platform/shadow_files.h"

namespace rx {
namespace {

// Sorted by name; among spellings of one name the upper-case one first, then the
// others in byte order: the first is the one an open uses.
bool EntryBefore(const DirectoryEntry& a, const DirectoryEntry& b) {
    if (a.fields != b.fields) return a.fields < b.fields;
    const bool upperA = UpperSpelling(a.name);
    if (upperA != UpperSpelling(b.name)) return upperA;
    return a.name < b.name;
}

} // namespace

// The directory's entries whose names fit 8.3 and, when only is given, carry
// that name (named then tells whether any entry of any kind does); each
// examined, regular files kept.
Outcome ListEntries(int dirFd, const Fields* only, std::vector<DirectoryEntry>& entries,
                    bool* named = nullptr) {
    entries.clear();
    std::vector<std::string> names;
    if (!DirectoryNames(dirFd, names)) return Critical(CriticalCode::NotReady);
    for (std::string& name : names) {
        DirectoryEntry entry;
        if (!EntryFields(name, entry.fields)) continue;
        if (only != nullptr && entry.fields != *only) continue;
        if (named != nullptr) *named = true;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        entry.name = std::move(name);
        entry.size = static_cast<uint64_t>(st.st_size);
        entry.readOnly = (st.st_mode & S_IWUSR) == 0;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), EntryBefore);
    return Done();
}

Outcome ListDirectory(int dirFd, std::vector<DirectoryEntry>& entries) {
    return ListEntries(dirFd, nullptr, entries);
}

void KeepPreferred(std::vector<DirectoryEntry>& entries) {
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const DirectoryEntry& a, const DirectoryEntry& b) {
                                  return a.fields == b.fields;
                              }),
                  entries.end());
}

Outcome FindFile(int dirFd, const Fields& fields, std::string& found, bool* taken) {
    const std::string upper = DiskName(fields);
    struct stat st {};
    if (::fstatat(dirFd, upper.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) {
        found = upper;
        return Done();
    }
    // Only the spellings of this name are examined.
    std::vector<DirectoryEntry> entries;
    if (taken != nullptr) *taken = false;
    if (const Outcome listed = ListEntries(dirFd, &fields, entries, taken); !IsDone(listed))
        return listed;
    if (entries.empty()) return Failed();
    found = entries.front().name;
    return Done();
}

Outcome OpenDriveDirectory(int drive, FaultKind fault, Fd& dir) {
    if (fault == FaultKind::NotReady) return Critical(CriticalCode::NotReady);
    const std::string path = DriveDirectory(drive);
    if (path.empty()) return Critical(CriticalCode::NotReady);
    dir.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        const bool denied = errno == EACCES || errno == EPERM;
        return Critical(CriticalCode::NotReady,
                        denied ? CriticalCause::NoPermission : CriticalCause::FolderNotFound);
    }
    SweepStaleShadows(path, dir.get());
    return Done();
}

int RenameNoReplace(int dirFd, const std::string& from, const std::string& to) {
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // No exclusive rename on this file system: a hard link cannot replace a name either.
    if (::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) == 0) {
        ::unlinkat(dirFd, from.c_str(), 0);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) return errno;
    // Nor hard links: look, then rename.
    struct stat st {};
    if (::fstatat(dirFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0 ? 0 : errno;
}

} // namespace rx
