// List locks: a lock file beside each list, locked for the open file
// description, shared by the control blocks of this process that name one list.
#include "platform/list_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "platform/files_internal.h"

namespace rx {
namespace {

// One copy of the program at a time may have a list open or be creating it.
// The lock is held on a file beside the list (".NAME.DOC.rx-lock", a name no
// search lists), not on the list itself, because the commit of a shadow
// replaces the list's file and a new name has no file yet. Open file
// descriptions are locked (released by the kernel when the process ends, so a
// crash never leaves a list locked); the control blocks of this process that
// name one list share its lock. A lock file is removed when its last user
// lets it go; whoever locks a file checks afterwards that it is still the
// one under that name, so removing it never lets two copies in.
struct ListLock {
    bool used = false;
    std::string key; // directory path and lock name
    Fd dir;
    Fd file; // not valid where the drive takes no lock file or no locks
    std::string name;
    int users = 0;
};

// The locks this process holds.
struct ListLockState {
    std::array<ListLock, 16> slots;
};
ListLockState lockState;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

LockResult LockFile(int fd) {
    struct flock region {};
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &region) == 0) return LockResult::Locked;
    if (errno == EAGAIN || errno == EACCES) return LockResult::Busy;
    if (errno == EINVAL) { // no locks of open file descriptions: whole-file locks
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::Locked;
        if (errno == EWOULDBLOCK) return LockResult::Busy;
    }
    return LockResult::Unsupported;
}

Locked AcquireListLock(int dirFd, const std::string& dirPath, const Fields& fields, int& slot) {
    slot = -1;
    const std::string name = "." + DiskName(fields) + std::string(kLockSuffix);
    const std::string key = dirPath + "/" + name;
    auto& listLocks = lockState.slots;
    for (std::size_t i = 0; i < listLocks.size(); ++i) {
        if (listLocks[i].used && listLocks[i].key == key) {
            ++listLocks[i].users;
            slot = static_cast<int>(i);
            return Locked::Yes;
        }
    }
    auto free =
        std::find_if(listLocks.begin(), listLocks.end(), [](const ListLock& l) { return !l.used; });
    if (free == listLocks.end()) return Locked::Busy; // more lists than the program opens
    Fd file;
    for (int tries = 0; tries < 8; ++tries) {
        file.reset(::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid()) break; // a read-only drive: no copy can write the list there
        const LockResult locked = LockFile(file.get());
        struct stat held {
        }, named{};
        const bool current = ::fstat(file.get(), &held) == 0 &&
                             ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                             SameFile(held, named);
        if (!current) continue; // removed by its last user meanwhile: lock anew
        if (locked == LockResult::Busy) return Locked::Busy;
        break;
    }
    free->used = true;
    free->key = key;
    free->dir.reset(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    free->file = std::move(file);
    free->name = name;
    free->users = 1;
    slot = static_cast<int>(free - listLocks.begin());
    return Locked::Yes;
}

void ReleaseListLock(int slot) {
    if (slot < 0 || slot >= static_cast<int>(lockState.slots.size())) return;
    ListLock& lock = lockState.slots[static_cast<std::size_t>(slot)];
    if (!lock.used || --lock.users > 0) return;
    if (lock.file.valid() && lock.dir.valid()) ::unlinkat(lock.dir.get(), lock.name.c_str(), 0);
    lock = ListLock{};
}

bool ListInUse(int dirFd, const std::string& dirPath, const Fields& fields) {
    if (!IsListName(fields)) return false;
    int slot = -1;
    if (AcquireListLock(dirFd, dirPath, fields, slot) == Locked::Busy) return true;
    ReleaseListLock(slot);
    return false;
}

} // namespace rx
