// Drive directories: opened, listed, searched for one name.
#include "platform/drive_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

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

Outcome ListDirectory(int dirFd, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return Critical(CriticalCode::NotReady);
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return Critical(CriticalCode::NotReady);
    }
    ::rewinddir(dir);
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) {
            error = errno;
            break;
        }
        DirectoryEntry entry;
        if (!EntryFields(d->d_name, entry.fields)) continue;
        struct stat st {};
        if (::fstatat(dirFd, d->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        entry.name = d->d_name;
        entry.size = static_cast<uint64_t>(st.st_size);
        entry.readOnly = (st.st_mode & S_IWUSR) == 0;
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    if (error != 0) return Critical(CriticalCode::NotReady);
    std::sort(entries.begin(), entries.end(), EntryBefore);
    return Done();
}

void KeepPreferred(std::vector<DirectoryEntry>& entries) {
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const DirectoryEntry& a, const DirectoryEntry& b) {
                                  return a.fields == b.fields;
                              }),
                  entries.end());
}

Outcome FindFile(int dirFd, const Fields& fields, std::string& found) {
    const std::string upper = DiskName(fields);
    struct stat st {};
    if (::fstatat(dirFd, upper.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) {
        found = upper;
        return Done();
    }
    std::vector<DirectoryEntry> entries;
    if (const Outcome listed = ListDirectory(dirFd, entries); !IsDone(listed)) return listed;
    for (const DirectoryEntry& entry : entries) {
        if (entry.fields == fields) {
            found = entry.name;
            return Done();
        }
    }
    return Failed();
}

bool AnyEntryNamed(int dirFd, const Fields& fields) {
    struct stat st {};
    if (::fstatat(dirFd, DiskName(fields).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    bool found = false;
    while (const dirent* d = ::readdir(dir)) {
        Fields entry{};
        if (EntryFields(d->d_name, entry) && entry == fields) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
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

} // namespace rx
