// File control blocks over POSIX files: drive directories, 8.3 names and their
// matching, the table of open files behind the handles kept in control blocks,
// the shadow copies that keep a file whole until its close commits it, block
// transfers and directory searches.
#include "platform/fcb.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/critical_error.h"
#include "platform/fault.h"
#include "platform/files_internal.h"
#include "platform/home.h"

namespace rx {

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

namespace {

// ---- Names ----

// 8 name bytes and 3 extension bytes, upper case and blank padded: the form in
// which names are compared, sorted and delivered.
constexpr int kFieldBytes = kNameBytes + kExtensionBytes;
using Fields = std::array<uint8_t, kFieldBytes>;

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kWildcard = '?';
constexpr std::string_view kShadowSuffix = ".rx-shadow";
constexpr std::string_view kLockSuffix = ".rx-lock";
constexpr std::string_view kListExtension = "DOC";

FileRefusal lastRefusal = FileRefusal::None;

uint8_t Upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c;
}

// A character a disk name may hold: printable ASCII except the path separators,
// the dot (it separates name and extension) and the wildcard.
bool NameCharacter(uint8_t c) {
    return c >= 0x21 && c <= 0x7E && c != '/' && c != '\\' && c != '.' && c != kWildcard;
}

// Reads the 8-byte name and 3-byte extension at from. Refused: an empty name, a
// character no disk name may hold, a blank followed by more characters. '?'
// passes only where wildcards are allowed.
// Whether a name may hold the wildcard '?' (a pattern) or not (one file).
enum class Wildcards : uint8_t { Refused, Allowed };

bool ReadFields(const uint8_t* from, Wildcards wildcards, Fields& fields) {
    for (int part = 0; part < 2; ++part) {
        const int first = part == 0 ? 0 : kNameBytes;
        const int end = part == 0 ? kNameBytes : kFieldBytes;
        bool ended = false;
        for (int i = first; i < end; ++i) {
            const uint8_t c = from[i];
            if (c == kBlank) {
                ended = true;
                fields[i] = kBlank;
                continue;
            }
            if (ended || !(NameCharacter(c) || (wildcards == Wildcards::Allowed && c == kWildcard)))
                return false;
            fields[i] = Upper(c);
        }
    }
    return fields[0] != kBlank;
}

// True when every field is blanks after its last character and the name is not empty.
bool WellFormed(const Fields& fields) {
    for (int part = 0; part < 2; ++part) {
        bool ended = false;
        for (int i = part == 0 ? 0 : kNameBytes; i < (part == 0 ? kNameBytes : kFieldBytes); ++i) {
            if (fields[i] == kBlank) {
                ended = true;
            } else if (ended || !NameCharacter(fields[i])) {
                return false;
            }
        }
    }
    return fields[0] != kBlank;
}

std::string DiskName(const Fields& fields) {
    std::string name;
    for (int i = 0; i < kNameBytes && fields[i] != kBlank; ++i)
        name += static_cast<char>(fields[i]);
    if (fields[kNameBytes] != kBlank) {
        name += '.';
        for (int i = kNameBytes; i < kFieldBytes && fields[i] != kBlank; ++i)
            name += static_cast<char>(fields[i]);
    }
    return name;
}

// The fields of a directory entry's name; false unless it fits 8.3: 1 to 8 name
// characters, optionally a dot and 1 to 3 extension characters.
bool EntryFields(std::string_view entry, Fields& fields) {
    const std::size_t dot = entry.find('.');
    const std::string_view name = entry.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : entry.substr(dot + 1);
    if (name.empty() || name.size() > kNameBytes) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > kExtensionBytes))
        return false;
    fields.fill(kBlank);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<uint8_t>(name[i]);
        if (!NameCharacter(c)) return false;
        fields[i] = Upper(c);
    }
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const auto c = static_cast<uint8_t>(ext[i]);
        if (!NameCharacter(c)) return false; // a second dot lands here
        fields[kNameBytes + i] = Upper(c);
    }
    return true;
}

// '?' matches any character and the absence of one (the blank padding).
bool Matches(const Fields& pattern, const Fields& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != kWildcard && pattern[i] != name[i]) return false;
    }
    return true;
}

// The new name of a rename: a '?' keeps the old name's character at its place.
bool Substitute(const Fields& newName, const Fields& old, Fields& result) {
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = newName[i] == kWildcard ? old[i] : newName[i];
    return WellFormed(result);
}

bool UpperSpelling(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// ---- Errors ----

// A failed write, truncation, flush, rename or removal.
Outcome WriteError(int error) {
    switch (error) {
    case EROFS:
        return Critical(CriticalCode::WriteProtected, CriticalCause::ReadOnly);
    case EACCES:
    case EPERM:
        return Critical(CriticalCode::WriteProtected, CriticalCause::NoPermission);
    case ETXTBSY:
        return Critical(CriticalCode::WriteProtected);
    case ENOTDIR:
    case ENOENT:
        return Critical(CriticalCode::NotReady, CriticalCause::FolderNotFound);
    case ESTALE:
    case ENXIO:
    case ENODEV:
        return Critical(CriticalCode::NotReady);
    case ENOSPC:
    case EDQUOT:
        return Critical(CriticalCode::WriteFault, CriticalCause::DiskFull);
    default:
        return Critical(CriticalCode::WriteFault); // EIO, EFBIG, ...
    }
}

Outcome ReadError(int error) {
    switch (error) {
    case ESTALE:
    case ENXIO:
    case ENODEV:
        return Critical(CriticalCode::NotReady);
    default:
        return Critical(CriticalCode::ReadFault);
    }
}

// Opening a file that the directory lists.
Outcome OpenError(int error) {
    switch (error) {
    case EIO:
        return Critical(CriticalCode::ReadFault);
    case ESTALE:
    case ENODEV:
        return Critical(CriticalCode::NotReady);
    default:
        return Failed(); // gone meanwhile, not a plain file, unreadable, too many open
    }
}

// An injected fault at a point where the layer writes.
Outcome WriteFaultOutcome(FaultKind fault) {
    switch (fault) {
    case FaultKind::None:
        break;
    case FaultKind::NotReady:
        return Critical(CriticalCode::NotReady);
    case FaultKind::WriteProtected:
        return Critical(CriticalCode::WriteProtected, CriticalCause::ReadOnly);
    case FaultKind::DiskFull:
        return Critical(CriticalCode::WriteFault, CriticalCause::DiskFull);
    }
    return Done();
}

bool IsDone(const Outcome& outcome) {
    return outcome.kind == Outcome::Done;
}

int OpenAt(int dirFd, const std::string& name, int flags) {
    // Non-blocking, so that a FIFO under a list's name cannot hang the program.
    return ::openat(dirFd, name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

uint64_t Chunk(uint64_t left) {
    return std::min<uint64_t>(left, uint64_t{1} << 30);
}

Outcome WriteAll(int fd, const uint8_t* data, uint64_t size, uint64_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, Chunk(size), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return WriteError(errno);
        if (n == 0) return WriteError(ENOSPC);
        data += n;
        size -= static_cast<uint64_t>(n);
        at += static_cast<uint64_t>(n);
    }
    return Done();
}

// ---- Directories ----

// One regular file of a drive directory whose name fits 8.3.
struct Entry {
    std::string name; // as spelled on disk
    Fields fields{};
    uint64_t size = 0;
    bool readOnly = false;
};

// Sorted by name; among spellings of one name the upper-case one first, then the
// others in byte order: the first is the one an open uses.
bool EntryBefore(const Entry& a, const Entry& b) {
    if (a.fields != b.fields) return a.fields < b.fields;
    const bool upperA = UpperSpelling(a.name);
    if (upperA != UpperSpelling(b.name)) return upperA;
    return a.name < b.name;
}

Outcome ListDirectory(int dirFd, std::vector<Entry>& entries) {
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
        Entry entry;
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

// Keeps one entry per name, the spelling an open would use.
void KeepPreferred(std::vector<Entry>& entries) {
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.fields == b.fields; }),
                  entries.end());
}

// The file an exact name denotes: its upper-case spelling when present, else
// another spelling of it. Failed when there is none.
Outcome FindFile(int dirFd, const Fields& fields, std::string& found) {
    const std::string upper = DiskName(fields);
    struct stat st {};
    if (::fstatat(dirFd, upper.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) {
        found = upper;
        return Done();
    }
    std::vector<Entry> entries;
    if (const Outcome listed = ListDirectory(dirFd, entries); !IsDone(listed)) return listed;
    for (const Entry& entry : entries) {
        if (entry.fields == fields) {
            found = entry.name;
            return Done();
        }
    }
    return Failed();
}

bool HasSuffix(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() + 1 && name.front() == '.' &&
           name.substr(name.size() - suffix.size()) == suffix;
}

bool IsShadowName(std::string_view name) {
    return HasSuffix(name, kShadowSuffix);
}

// True when an entry of any kind (a directory, a device, a file that cannot
// be examined) carries the name: a plain file would have been found.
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

// ---- List locks ----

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
std::array<ListLock, 16> listLocks;

bool IsListName(const Fields& fields) {
    return std::string_view(reinterpret_cast<const char*>(&fields[8]), 3) == kListExtension;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class LockResult : uint8_t { Locked, Busy, Unsupported };

// Locks fd (open for writing) for this open file description. Unsupported: the
// file system takes no locks (ENOLCK and the like).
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

enum class Locked : uint8_t { Yes, Busy };

// Takes the lock of the list name fields in dirFd (path dirPath) into slot.
Locked AcquireListLock(int dirFd, const std::string& dirPath, const Fields& fields, int& slot) {
    slot = -1;
    const std::string name = "." + DiskName(fields) + std::string(kLockSuffix);
    const std::string key = dirPath + "/" + name;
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
    if (slot < 0 || slot >= static_cast<int>(listLocks.size())) return;
    ListLock& lock = listLocks[static_cast<std::size_t>(slot)];
    if (!lock.used || --lock.users > 0) return;
    if (lock.file.valid() && lock.dir.valid()) ::unlinkat(lock.dir.get(), lock.name.c_str(), 0);
    lock = ListLock{};
}

// True when another copy of the program holds the lock of the list name.
bool ListInUse(int dirFd, const std::string& dirPath, const Fields& fields) {
    if (!IsListName(fields)) return false;
    int slot = -1;
    if (AcquireListLock(dirFd, dirPath, fields, slot) == Locked::Busy) return true;
    ReleaseListLock(slot);
    return false;
}

std::vector<std::string> sweptDirectories;

// Removes the shadows that a run which ended without closing its files left in
// a drive directory, the first time this run uses that directory. A shadow still
// in use, by this run or another, is locked and stays.
void SweepStaleShadows(const std::string& path, int dirFd) {
    if (std::find(sweptDirectories.begin(), sweptDirectories.end(), path) != sweptDirectories.end())
        return;
    sweptDirectories.push_back(path);
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return;
    }
    ::rewinddir(dir);
    std::vector<std::string> shadows;
    while (const dirent* d = ::readdir(dir)) {
        if (IsShadowName(d->d_name) || HasSuffix(d->d_name, kLockSuffix))
            shadows.emplace_back(d->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : shadows) {
        const bool shadowFile = IsShadowName(name);
        const Fd shadow(
            ::openat(dirFd, name.c_str(),
                     (shadowFile ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!shadow.valid() || ::fstat(shadow.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (shadowFile ? ::flock(shadow.get(), LOCK_EX | LOCK_NB) != 0
                       : LockFile(shadow.get()) != LockResult::Locked)
            continue;
        ::unlinkat(dirFd, name.c_str(), 0);
    }
}

// Opens the directory of drive n. A directory that is missing or unreadable (or
// an injected NotReady) is the drive not being ready.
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

// ---- Open files ----

// An open file behind the handle in a control block's reserved bytes. Until the
// first write every read goes to the file itself; the first write (or a create)
// makes the shadow, which then takes the reads and writes until the close
// commits it over the file, or an abandon throws it away.
struct OpenFile {
    bool used = false;
    uint32_t generation = 0;
    uint64_t lastUse = 0;
    int drive = 0;
    Fd dir;
    Fd file;                // the file as opened; not open after a create of a new name
    Fd shadow;              // the copy that takes the writes
    std::string name;       // the file's name in the directory, which the commit replaces
    std::string shadowName; // a name no search lists
    mode_t mode = 0;        // the existing file's permissions, which the shadow takes
    bool keepMode = false;
    bool readOnly = false;      // opened without write access: writes are write-protected
    bool shadowFilled = false;  // the shadow holds the file's content
    bool failed = false;        // a transfer was abandoned: the close discards, reports 7Fh
    bool renamed = false;       // the commit's rename is done
    bool rewriteNeeded = false; // a flush failed: the shadow is written anew first
    std::vector<uint8_t> rewrite;
    int lock = -1; // the list lock this control block holds
};

// Enough for the two lists and the system files the program has open at once,
// and for control blocks that are opened to test a name and never closed: when
// all slots are taken, the least recently used one that wrote nothing is
// reclaimed, and its control block then counts as not open.
constexpr int kOpenFiles = 64;
std::array<OpenFile, kOpenFiles> openFiles;
uint32_t lastGeneration = 0;
uint64_t useClock = 0;

uint32_t NextGeneration(uint32_t& counter) {
    if (++counter == 0) ++counter;
    return counter;
}

int IndexOf(const OpenFile& file) {
    return static_cast<int>(&file - openFiles.data());
}

void DiscardShadow(OpenFile& file) {
    if (file.shadow.valid() && !file.renamed)
        ::unlinkat(file.dir.get(), file.shadowName.c_str(), 0);
    file.shadow.reset();
}

void Release(OpenFile& file) {
    DiscardShadow(file);
    ReleaseListLock(file.lock);
    file = OpenFile{};
}

OpenFile* AllocateOpenFile() {
    OpenFile* chosen = nullptr;
    OpenFile* oldestClean = nullptr;
    for (OpenFile& file : openFiles) {
        if (!file.used) {
            chosen = &file;
            break;
        }
        if (!file.shadow.valid() && (oldestClean == nullptr || file.lastUse < oldestClean->lastUse))
            oldestClean = &file;
    }
    if (chosen == nullptr) {
        if (oldestClean == nullptr) return nullptr;
        Release(*oldestClean);
        chosen = oldestClean;
    }
    chosen->used = true;
    chosen->generation = NextGeneration(lastGeneration);
    chosen->lastUse = ++useClock;
    return chosen;
}

// The reserved bytes 24..31 carry a handle: a mark, the kind (an open file or a
// search), the slot, the slot's generation and a check byte. A handle that does
// not check, names a free slot or an earlier generation is not open.
constexpr uint8_t kHandleMark = 0xA5;
constexpr uint8_t kFileHandle = 1;
constexpr uint8_t kSearchHandle = 2;

// Where the parts of the handle lie in the control block.
constexpr int kHandleMarkAt = FcbOffset::Reserved;
constexpr int kHandleKindAt = FcbOffset::Reserved + 1;
constexpr int kHandleSlotAt = FcbOffset::Reserved + 2;
constexpr int kHandleGenerationAt = FcbOffset::Reserved + 3; // 4 bytes
constexpr int kHandleCheckAt = FcbOffset::Reserved + 7;

uint8_t HandleCheck(const Fcb& fcb) {
    uint8_t check = 0x5A;
    for (int i = kHandleMarkAt; i < kHandleCheckAt; ++i)
        check = static_cast<uint8_t>(((check << 1) | (check >> 7)) ^ fcb.b[i]);
    return check;
}

void StoreHandle(Fcb& fcb, uint8_t kind, int index, uint32_t generation) {
    fcb.b[kHandleMarkAt] = kHandleMark;
    fcb.b[kHandleKindAt] = kind;
    fcb.b[kHandleSlotAt] = static_cast<uint8_t>(index);
    for (int i = 0; i < 4; ++i)
        fcb.b[kHandleGenerationAt + i] = static_cast<uint8_t>(generation >> (8 * i));
    fcb.b[kHandleCheckAt] = HandleCheck(fcb);
}

bool LoadHandle(const Fcb& fcb, uint8_t kind, int& index, uint32_t& generation) {
    if (fcb.b[kHandleMarkAt] != kHandleMark || fcb.b[kHandleKindAt] != kind ||
        fcb.b[kHandleCheckAt] != HandleCheck(fcb))
        return false;
    index = fcb.b[kHandleSlotAt];
    generation = 0;
    for (int i = 0; i < 4; ++i)
        generation |= static_cast<uint32_t>(fcb.b[kHandleGenerationAt + i]) << (8 * i);
    return generation != 0;
}

OpenFile* OpenFileOf(const Fcb& fcb) {
    int index = 0;
    uint32_t generation = 0;
    if (!LoadHandle(fcb, kFileHandle, index, generation) || index >= kOpenFiles) return nullptr;
    OpenFile& file = openFiles[static_cast<std::size_t>(index)];
    if (!file.used || file.generation != generation) return nullptr;
    file.lastUse = ++useClock;
    return &file;
}

// ---- Control-block fields ----

uint32_t Saturated32(uint64_t value) {
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

void PutWord(Fcb& fcb, int at, uint16_t value) {
    fcb.b[static_cast<std::size_t>(at)] = static_cast<uint8_t>(value);
    fcb.b[static_cast<std::size_t>(at) + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLong(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The disk system's packed date and time of a modification time.
void PutDateTime(Fcb& fcb, time_t when) {
    std::tm local{};
    uint16_t date = (1 << 5) | 1; // 1 January 1980, the earliest it can hold
    uint16_t time = 0;
    if (::localtime_r(&when, &local) != nullptr && local.tm_year >= 80) {
        const int year = std::min(local.tm_year + 1900, 2107);
        date =
            static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
        time =
            static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    }
    PutWord(fcb, FcbOffset::Date, date);
    PutWord(fcb, FcbOffset::Time, time);
}

// What an open or create fills in, as the disk system does.
void FillOpened(Fcb& fcb, int drive, uint64_t size, time_t modified) {
    fcb.b[FcbOffset::Drive] = static_cast<uint8_t>(drive);
    PutWord(fcb, FcbOffset::CurrentBlock, 0);
    fcb.setRecordSize(128);
    PutLong(&fcb.b[FcbOffset::FileSize], Saturated32(size));
    PutDateTime(fcb, modified);
}

uint64_t RecordSizeOf(const Fcb& fcb) {
    return fcb.recordSize() == 0 ? 128 : fcb.recordSize();
}

// Random record past the records moved; the current block and record follow it.
void Advance(Fcb& fcb, uint64_t records) {
    const auto next = static_cast<uint32_t>(fcb.randomRecord() + records);
    fcb.setRandomRecord(next);
    PutWord(fcb, FcbOffset::CurrentBlock, static_cast<uint16_t>(next / 128));
    fcb.b[FcbOffset::CurrentRecord] = static_cast<uint8_t>(next % 128);
}

// ---- Shadows ----

// Creates the empty shadow beside the file; returns 0 or the errno.
int MakeShadow(OpenFile& file) {
    file.shadowName = "." + file.name + "." + std::to_string(::getpid()) + "-" +
                      std::to_string(IndexOf(file)) + std::string(kShadowSuffix);
    for (int tries = 0; tries < 2; ++tries) {
        const int fd = ::openat(file.dir.get(), file.shadowName.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.shadow.reset(fd);
            // The lock tells a sweep in another run that this shadow is in use.
            ::flock(fd, LOCK_EX | LOCK_NB);
            if (file.keepMode) ::fchmod(fd, file.mode);
            file.shadowFilled = false;
            return 0;
        }
        if (errno != EEXIST) return errno;
        // Left by an earlier run that had this process number.
        ::unlinkat(file.dir.get(), file.shadowName.c_str(), 0);
    }
    return EEXIST;
}

// Copies the file's content into the shadow.
Outcome FillShadow(OpenFile& file) {
    if (::ftruncate(file.shadow.get(), 0) != 0) return WriteError(errno);
    if (file.file.valid()) {
        static std::array<uint8_t, 65536> buffer;
        uint64_t at = 0;
        for (;;) {
            const ssize_t n =
                ::pread(file.file.get(), buffer.data(), buffer.size(), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return ReadError(errno);
            if (n == 0) break;
            if (const Outcome written =
                    WriteAll(file.shadow.get(), buffer.data(), static_cast<uint64_t>(n), at);
                !IsDone(written))
                return written;
            at += static_cast<uint64_t>(n);
        }
    }
    file.shadowFilled = true;
    return Done();
}

bool ReadWhole(int fd, std::vector<uint8_t>& content) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    content.assign(static_cast<std::size_t>(st.st_size), 0);
    uint64_t got = 0;
    while (got < content.size()) {
        const ssize_t n =
            ::pread(fd, content.data() + got, Chunk(content.size() - got), static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<uint64_t>(n);
    }
    return true;
}

// One attempt to commit: flush the shadow, rename it over the file, flush the
// directory. Each step that is done stays done across retries.
Outcome Commit(OpenFile& file, FaultKind fault) {
    if (const Outcome injected = WriteFaultOutcome(fault); !IsDone(injected)) return injected;
    const int shadow = file.shadow.get();
    if (!file.renamed) {
        if (file.rewriteNeeded) {
            if (::ftruncate(shadow, 0) != 0) return WriteError(errno);
            if (const Outcome written =
                    WriteAll(shadow, file.rewrite.data(), file.rewrite.size(), 0);
                !IsDone(written))
                return written;
        }
        if (::fsync(shadow) != 0) {
            const int error = errno;
            // The kernel may have dropped the pages it could not write and will not
            // report that again: the retry writes the content anew from what the
            // cache still holds.
            if (!file.rewriteNeeded && ReadWhole(shadow, file.rewrite)) file.rewriteNeeded = true;
            return WriteError(error);
        }
        file.rewriteNeeded = false;
        file.rewrite.clear();
        if (::renameat(file.dir.get(), file.shadowName.c_str(), file.dir.get(),
                       file.name.c_str()) != 0)
            return WriteError(errno);
        file.renamed = true;
    }
    if (::fsync(file.dir.get()) != 0 && errno != EINVAL) return WriteError(errno);
    return Done();
}

// Renames without replacing an existing file; returns 0 or the errno (EEXIST
// when the new name is taken).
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

// ---- The calls ----

// The status rule of every status-returning call, written once: clear the pending
// code, make the call, take its result, and report 7Fh when a critical error was
// given up during it. The pending code is clear again afterwards.
template <class Call> void WithStatus(FileStatus& status, Call&& call) {
    ClearCriticalError();
    lastRefusal = FileRefusal::None;
    status = call();
    if (CriticalPendingCode != kNoCriticalError) status = FileStatus::CriticalError;
    ClearCriticalError();
}

FileStatus StatusOf(Attempted result) {
    return result == Attempted::Done ? FileStatus::Ok : FileStatus::Failed;
}

// The drive number a control block names, with its name read into fields; 0
// when the drive or the name is refused.
int NamedDrive(const Fcb& fcb, Wildcards wildcards, Fields& fields) {
    const int drive = ResolveDrive(fcb.b[FcbOffset::Drive]);
    if (drive == 0 || !ReadFields(&fcb.b[FcbOffset::Name], wildcards, fields)) return 0;
    return drive;
}

FileStatus Open(Fcb& fcb) {
    Fields fields{};
    const int drive = NamedDrive(fcb, Wildcards::Refused, fields);
    if (drive == 0) return FileStatus::Failed;
    return StatusOf(Persist(drive, [&](FaultKind fault) -> Outcome {
        Fd dir;
        if (const Outcome opened = OpenDriveDirectory(drive, fault, dir); !IsDone(opened))
            return opened;
        // The lock comes first: a new list that another copy is creating has
        // no file yet.
        int lock = -1;
        if (IsListName(fields) &&
            AcquireListLock(dir.get(), DriveDirectory(drive), fields, lock) == Locked::Busy) {
            lastRefusal = FileRefusal::InUse;
            return Failed();
        }
        const auto refused = [&](FileRefusal why, Outcome outcome) {
            ReleaseListLock(lock);
            if (outcome.kind == Outcome::Failed) lastRefusal = why;
            return outcome;
        };
        std::string name;
        if (const Outcome found = FindFile(dir.get(), fields, name); !IsDone(found)) {
            const bool taken = found.kind == Outcome::Failed && AnyEntryNamed(dir.get(), fields);
            return refused(taken ? FileRefusal::Unreadable : FileRefusal::NotFound, found);
        }
        // A file that cannot be opened for writing (read-only file system, no
        // permission) is opened for reading; a write through it is then refused
        // as write-protected.
        bool readOnly = fault == FaultKind::WriteProtected;
        Fd file;
        if (!readOnly) {
            file.reset(OpenAt(dir.get(), name, O_RDWR));
            if (!file.valid()) {
                if (errno != EROFS && errno != EACCES && errno != EPERM && errno != ETXTBSY)
                    return refused(FileRefusal::Unreadable, OpenError(errno));
                readOnly = true;
            }
        }
        if (readOnly) {
            file.reset(OpenAt(dir.get(), name, O_RDONLY));
            if (!file.valid()) return refused(FileRefusal::Unreadable, OpenError(errno));
        }
        struct stat st {};
        if (::fstat(file.get(), &st) != 0)
            return refused(FileRefusal::Unreadable, ReadError(errno));
        if (!S_ISREG(st.st_mode)) return refused(FileRefusal::Unreadable, Failed());
        OpenFile* open = AllocateOpenFile();
        if (open == nullptr) return refused(FileRefusal::None, Failed());
        open->lock = lock;
        open->drive = drive;
        open->dir = std::move(dir);
        open->file = std::move(file);
        open->name = name;
        open->mode = st.st_mode & 07777;
        open->keepMode = true;
        open->readOnly = readOnly;
        StoreHandle(fcb, kFileHandle, IndexOf(*open), open->generation);
        FillOpened(fcb, drive, static_cast<uint64_t>(st.st_size), st.st_mtime);
        return Done();
    }));
}

// Creating the shadow for a create: a full directory or disk is a plain failure.
Outcome CreateError(int error) {
    if (error == ENOSPC || error == EDQUOT || error == EMFILE || error == ENFILE) return Failed();
    return WriteError(error);
}

FileStatus Create(Fcb& fcb) {
    Fields fields{};
    const int drive = NamedDrive(fcb, Wildcards::Refused, fields);
    if (drive == 0) return FileStatus::Failed;
    return StatusOf(Persist(drive, [&](FaultKind fault) -> Outcome {
        Fd dir;
        if (const Outcome opened = OpenDriveDirectory(drive, fault, dir); !IsDone(opened))
            return opened;
        if (fault == FaultKind::WriteProtected) return Critical(CriticalCode::WriteProtected);
        if (fault == FaultKind::DiskFull) return Failed();
        int lock = -1;
        if (IsListName(fields) &&
            AcquireListLock(dir.get(), DriveDirectory(drive), fields, lock) == Locked::Busy) {
            lastRefusal = FileRefusal::InUse;
            return Failed();
        }
        const auto refused = [&](Outcome outcome) {
            ReleaseListLock(lock);
            return outcome;
        };
        std::string name;
        const Outcome found = FindFile(dir.get(), fields, name);
        if (found.kind == Outcome::Critical) return refused(found);
        bool exists = IsDone(found);
        mode_t mode = 0;
        if (exists) {
            // The existing file is replaced at the close: it must be writable now.
            const Fd probe(OpenAt(dir.get(), name, O_RDWR));
            struct stat st {};
            if (!probe.valid()) {
                if (errno != ENOENT) return refused(CreateError(errno));
                exists = false;
            } else if (::fstat(probe.get(), &st) == 0) {
                mode = st.st_mode & 07777;
            }
        }
        if (!exists) name = DiskName(fields);
        OpenFile* open = AllocateOpenFile();
        if (open == nullptr) return refused(Failed());
        open->lock = lock;
        open->drive = drive;
        open->dir = std::move(dir);
        open->name = name;
        open->mode = mode;
        open->keepMode = exists;
        if (const int error = MakeShadow(*open); error != 0) {
            Release(*open); // and the lock with it
            return CreateError(error);
        }
        open->shadowFilled = true; // a created file starts empty
        StoreHandle(fcb, kFileHandle, IndexOf(*open), open->generation);
        FillOpened(fcb, drive, 0, std::time(nullptr));
        return Done();
    }));
}

FileStatus Close(Fcb& fcb) {
    OpenFile* file = OpenFileOf(fcb);
    if (file == nullptr) return FileStatus::Failed;
    if (file->failed || (file->shadow.valid() && !file->shadowFilled)) {
        Release(*file);
        return FileStatus::CriticalError;
    }
    if (!file->shadow.valid()) {
        // Nothing was written: no system call, so an injected fault has nothing to
        // fail; the file keeps its content and its time.
        (void)NextFileFault();
        Release(*file);
        return FileStatus::Ok;
    }
    const Attempted result =
        Persist(file->drive, [&](FaultKind fault) { return Commit(*file, fault); });
    Release(*file); // a commit that was given up leaves the file as it was
    return result == Attempted::Done ? FileStatus::Ok : FileStatus::CriticalError;
}

FileStatus Delete(Fcb& fcb) {
    Fields pattern{};
    const int drive = NamedDrive(fcb, Wildcards::Allowed, pattern);
    if (drive == 0) return FileStatus::Failed;
    bool removedAny = false;
    return StatusOf(Persist(drive, [&](FaultKind fault) -> Outcome {
        Fd dir;
        if (const Outcome opened = OpenDriveDirectory(drive, fault, dir); !IsDone(opened))
            return opened;
        std::vector<Entry> entries;
        if (const Outcome listed = ListDirectory(dir.get(), entries); !IsDone(listed))
            return listed;
        bool matched = false;
        for (const Entry& entry : entries) { // every spelling of a matching name goes
            if (!Matches(pattern, entry.fields)) continue;
            matched = true;
            if (fault == FaultKind::WriteProtected) return Critical(CriticalCode::WriteProtected);
            if (ListInUse(dir.get(), DriveDirectory(drive), entry.fields)) {
                lastRefusal = FileRefusal::InUse;
                return Failed();
            }
            if (::unlinkat(dir.get(), entry.name.c_str(), 0) != 0) {
                if (errno == ENOENT) continue;
                return WriteError(errno);
            }
            removedAny = true;
        }
        return matched || removedAny ? Done() : Failed();
    }));
}

FileStatus Rename(Fcb& fcb) {
    Fields pattern{};
    Fields newName{};
    const int drive = NamedDrive(fcb, Wildcards::Allowed, pattern);
    if (drive == 0 || !ReadFields(&fcb.b[FcbOffset::NewName], Wildcards::Allowed, newName))
        return FileStatus::Failed;
    bool renamedAny = false;
    return StatusOf(Persist(drive, [&](FaultKind fault) -> Outcome {
        Fd dir;
        if (const Outcome opened = OpenDriveDirectory(drive, fault, dir); !IsDone(opened))
            return opened;
        std::vector<Entry> entries;
        if (const Outcome listed = ListDirectory(dir.get(), entries); !IsDone(listed))
            return listed;
        std::vector<Entry> names = entries;
        KeepPreferred(names);
        struct Move {
            std::string from;
            Fields to;
        };
        std::vector<Move> moves;
        for (const Entry& entry : names) {
            if (!Matches(pattern, entry.fields)) continue;
            Move move{entry.name, {}};
            if (!Substitute(newName, entry.fields, move.to)) return Failed();
            moves.push_back(move);
        }
        if (moves.empty()) return renamedAny ? Done() : Failed();
        // Nothing changes when a new name is taken (in any spelling) or two coincide.
        for (std::size_t i = 0; i < moves.size(); ++i) {
            for (const Entry& entry : entries) {
                if (entry.fields == moves[i].to && entry.name != moves[i].from) return Failed();
            }
            for (std::size_t j = i + 1; j < moves.size(); ++j) {
                if (moves[j].to == moves[i].to) return Failed();
            }
        }
        if (fault == FaultKind::WriteProtected) return Critical(CriticalCode::WriteProtected);
        for (const Move& move : moves) {
            Fields from{};
            EntryFields(move.from, from);
            if (ListInUse(dir.get(), DriveDirectory(drive), from) ||
                ListInUse(dir.get(), DriveDirectory(drive), move.to)) {
                lastRefusal = FileRefusal::InUse;
                return Failed();
            }
        }
        for (const Move& move : moves) {
            const std::string target = DiskName(move.to);
            if (target == move.from) continue;
            const int error = RenameNoReplace(dir.get(), move.from, target);
            if (error == EEXIST) return Failed();
            if (error == ENOENT) continue;
            if (error != 0) return WriteError(error);
            renamedAny = true;
        }
        return Done();
    }));
}

// The one active directory search.
struct Search {
    bool active = false;
    uint32_t generation = 0;
    int drive = 0;
    std::vector<SearchEntry> found;
    std::size_t next = 0;
};
Search search;
uint32_t lastSearchGeneration = 0;

SearchEntry ToSearchEntry(int drive, const Entry& entry) {
    SearchEntry result{};
    result[FcbOffset::Drive] = static_cast<uint8_t>(drive);
    std::copy(entry.fields.begin(), entry.fields.end(), result.begin() + FcbOffset::Name);
    result[SearchOffset::Attribute] = entry.readOnly ? 0x01 : 0x00;
    PutLong(&result[SearchOffset::FileSize], Saturated32(entry.size));
    return result;
}

FileStatus SearchFirst(Fcb& fcb, SearchEntry& buffer) {
    search = Search{};
    Fields pattern{};
    const int drive = NamedDrive(fcb, Wildcards::Allowed, pattern);
    if (drive == 0) return FileStatus::Failed;
    std::vector<SearchEntry> found;
    const Attempted result = Persist(drive, [&](FaultKind fault) -> Outcome {
        Fd dir;
        if (const Outcome opened = OpenDriveDirectory(drive, fault, dir); !IsDone(opened))
            return opened;
        std::vector<Entry> entries;
        if (const Outcome listed = ListDirectory(dir.get(), entries); !IsDone(listed))
            return listed;
        KeepPreferred(entries);
        found.clear();
        for (const Entry& entry : entries) {
            if (Matches(pattern, entry.fields)) found.push_back(ToSearchEntry(drive, entry));
        }
        return found.empty() ? Failed() : Done();
    });
    if (result != Attempted::Done) return FileStatus::Failed;
    search.active = true;
    search.generation = NextGeneration(lastSearchGeneration);
    search.drive = drive;
    search.found = std::move(found);
    search.next = 1;
    StoreHandle(fcb, kSearchHandle, 0, search.generation);
    buffer = search.found.front();
    return FileStatus::Ok;
}

FileStatus SearchNext(Fcb& fcb, SearchEntry& buffer) {
    int index = 0;
    uint32_t generation = 0;
    if (!LoadHandle(fcb, kSearchHandle, index, generation) || !search.active ||
        generation != search.generation)
        return FileStatus::Failed;
    // The names were gathered by the first search; the drive must still be there.
    const Attempted result = Persist(search.drive, [&](FaultKind fault) -> Outcome {
        Fd dir;
        return OpenDriveDirectory(search.drive, fault, dir);
    });
    if (result != Attempted::Done) return FileStatus::Failed;
    if (search.next >= search.found.size()) {
        search = Search{};
        return FileStatus::Failed;
    }
    buffer = search.found[search.next++];
    return FileStatus::Ok;
}

} // namespace

void FcbOpen(Fcb& fcb, FileStatus& status) {
    WithStatus(status, [&] { return Open(fcb); });
}
void FcbClose(Fcb& fcb, FileStatus& status) {
    WithStatus(status, [&] { return Close(fcb); });
}
void FcbCreate(Fcb& fcb, FileStatus& status) {
    WithStatus(status, [&] { return Create(fcb); });
}
void FcbDelete(Fcb& fcb, FileStatus& status) {
    WithStatus(status, [&] { return Delete(fcb); });
}
void FcbRename(Fcb& fcb, FileStatus& status) {
    WithStatus(status, [&] { return Rename(fcb); });
}
void FcbSearchFirst(Fcb& fcb, SearchEntry& buffer, FileStatus& status) {
    WithStatus(status, [&] { return SearchFirst(fcb, buffer); });
}
void FcbSearchNext(Fcb& fcb, SearchEntry& buffer, FileStatus& status) {
    WithStatus(status, [&] { return SearchNext(fcb, buffer); });
}

FileRefusal LastFileRefusal() {
    return lastRefusal;
}

void FcbAbandon(Fcb& fcb) {
    if (OpenFile* file = OpenFileOf(fcb)) Release(*file);
}

bool FcbTransferAbandoned(const Fcb& fcb) {
    const OpenFile* file = OpenFileOf(fcb);
    return file != nullptr && file->failed;
}

// Records past the end of the file are not delivered and the buffer keeps its
// bytes there; a partial last record is completed with zeros.
void BlockRead(Fcb& fcb, uint8_t* buffer, uint16_t count) {
    const GuardedScope guarded;
    OpenFile* file = OpenFileOf(fcb);
    if (file == nullptr || file->failed || count == 0) return;
    const uint64_t size = RecordSizeOf(fcb);
    const uint64_t start = uint64_t{fcb.randomRecord()} * size;
    const uint64_t total = uint64_t{count} * size;
    uint64_t got = 0;
    const Attempted result = Persist(file->drive, [&](FaultKind fault) -> Outcome {
        if (fault == FaultKind::NotReady) return Critical(CriticalCode::NotReady);
        const int fd = file->shadowFilled ? file->shadow.get() : file->file.get();
        got = 0;
        while (fd >= 0 && got < total) {
            const ssize_t n =
                ::pread(fd, buffer + got, Chunk(total - got), static_cast<off_t>(start + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return ReadError(errno);
            if (n == 0) break;
            got += static_cast<uint64_t>(n);
        }
        return Done();
    });
    if (result != Attempted::Done) {
        file->failed = true;
        return;
    }
    const uint64_t records = (got + size - 1) / size;
    std::memset(buffer + got, 0, records * size - got);
    Advance(fcb, records);
}

// The first write copies the file into its shadow; count 0 sets the file's size
// to the random record times the record size.
void BlockWrite(Fcb& fcb, const uint8_t* buffer, uint16_t count) {
    const GuardedScope guarded;
    OpenFile* file = OpenFileOf(fcb);
    if (file == nullptr || file->failed) return;
    const uint64_t size = RecordSizeOf(fcb);
    const uint64_t start = uint64_t{fcb.randomRecord()} * size;
    const uint64_t total = uint64_t{count} * size;
    if (start + total > 0xFFFFFFFFu) {
        // Beyond what a file of the disk system can hold: nothing is written, and
        // the close reports the failure.
        file->failed = true;
        return;
    }
    const Attempted result = Persist(file->drive, [&](FaultKind fault) -> Outcome {
        if (const Outcome injected = WriteFaultOutcome(fault); !IsDone(injected)) return injected;
        if (file->readOnly) return Critical(CriticalCode::WriteProtected);
        if (!file->shadow.valid()) {
            if (const int error = MakeShadow(*file); error != 0) return WriteError(error);
        }
        if (!file->shadowFilled) {
            if (const Outcome filled = FillShadow(*file); !IsDone(filled)) return filled;
        }
        if (count == 0) {
            return ::ftruncate(file->shadow.get(), static_cast<off_t>(start)) == 0
                       ? Done()
                       : WriteError(errno);
        }
        return WriteAll(file->shadow.get(), buffer, total, start);
    });
    if (result != Attempted::Done) {
        file->failed = true;
        return;
    }
    Advance(fcb, count);
    struct stat st {};
    if (::fstat(file->shadow.get(), &st) == 0)
        PutLong(&fcb.b[FcbOffset::FileSize], Saturated32(static_cast<uint64_t>(st.st_size)));
}

} // namespace rx
