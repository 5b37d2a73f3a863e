// File control blocks over POSIX files: the table of open files behind the
// handles in control blocks, the calls and the block transfers. Its parts:
// fcb_names, fcb_fields, drive_directory, list_locks, shadow_files.
#include "platform/fcb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/critical_error.h"
#include "platform/drive_directory.h"
#include "platform/fault.h"
#include "platform/fcb_fields.h"
#include "platform/fcb_names.h"
#include "platform/files_internal.h"
#include "platform/home.h"
#include "platform/list_locks.h"
#include "platform/read_ahead.h"
#include "platform/shadow_files.h"
#include "platform/trash.h"

namespace rx {

namespace {

FileRefusal lastRefusal = FileRefusal::None;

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
    Fd file;           // the file as opened; not open after a create of a new name
    ShadowCopy shadow; // the copy that takes the writes
    std::string name;  // the file's name in the directory, which the commit replaces
    mode_t mode = 0;   // the existing file's permissions, which the shadow takes
    bool keepMode = false;
    bool readOnly = false; // opened without write access: writes are write-protected
    bool failed = false;   // a transfer was abandoned: the close discards, reports 7Fh
    int lock = -1;         // the list lock this control block holds
    uint64_t size = 0;     // the length of the content, as written so far
    ReadAhead ahead;       // the file's reads, a piece at a time
    CreatedOver over = CreatedOver::Other; // what a create's name carried
};

// Enough for the two lists and the system files the program has open at once,
// and for control blocks that are opened to test a name and never closed: when
// all slots are taken, the least recently used one that wrote nothing is
// reclaimed, and its control block then counts as not open.
constexpr int kOpenFiles = 64;
struct OpenFileState {
    std::array<OpenFile, kOpenFiles> files;
    uint32_t lastGeneration = 0;
    uint64_t useClock = 0; // orders the slots by their last use
};
OpenFileState openState;

uint32_t NextGeneration(uint32_t& counter) {
    if (++counter == 0) ++counter;
    return counter;
}

int IndexOf(const OpenFile& file) {
    return static_cast<int>(&file - openState.files.data());
}

bool SameDirectory(int a, int b) {
    struct stat sa {
    }, sb{};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A retry after a disk error finds the drive's folder afresh: a folder removed
// and put back is another directory, and the handle kept since the open would
// fail for ever. A shadow begun in the old folder is begun again in the new
// one with the content it holds.
Outcome FindFolderAgain(OpenFile& file) {
    Fd dir;
    if (const Outcome opened = OpenDriveDirectory(file.drive, FaultKind::None, dir);
        !IsDone(opened))
        return opened;
    if (SameDirectory(dir.get(), file.dir.get())) return Done();
    if (file.shadow.fd.valid() && !file.shadow.renamed) {
        if (const Outcome moved = MoveShadow(file.shadow, dir.get(), file.name, IndexOf(file),
                                             file.keepMode, file.mode);
            !IsDone(moved))
            return moved;
    }
    file.dir = std::move(dir);
    return Done();
}

void Release(OpenFile& file) {
    DiscardShadow(file.shadow, file.dir.get());
    ReleaseListLock(file.lock);
    file = OpenFile{};
}

OpenFile* AllocateOpenFile() {
    OpenFile* chosen = nullptr;
    OpenFile* oldestClean = nullptr;
    for (OpenFile& file : openState.files) {
        if (!file.used) {
            chosen = &file;
            break;
        }
        if (!file.shadow.fd.valid() &&
            (oldestClean == nullptr || file.lastUse < oldestClean->lastUse))
            oldestClean = &file;
    }
    if (chosen == nullptr) {
        if (oldestClean == nullptr) return nullptr;
        Release(*oldestClean);
        chosen = oldestClean;
    }
    chosen->used = true;
    chosen->generation = NextGeneration(openState.lastGeneration);
    chosen->lastUse = ++openState.useClock;
    return chosen;
}

OpenFile* OpenFileOf(const Fcb& fcb) {
    int index = 0;
    uint32_t generation = 0;
    if (!LoadHandle(fcb, kFileHandle, index, generation) || index >= kOpenFiles) return nullptr;
    OpenFile& file = openState.files[static_cast<std::size_t>(index)];
    if (!file.used || file.generation != generation) return nullptr;
    file.lastUse = ++openState.useClock;
    return &file;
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
        bool taken = false;
        if (const Outcome found = FindFile(dir.get(), fields, name, &taken); !IsDone(found)) {
            taken = taken && found.kind == Outcome::Failed;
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
        open->size = static_cast<uint64_t>(st.st_size);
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
        bool taken = false;
        const Outcome found = FindFile(dir.get(), fields, name, &taken);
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
        const bool free = !taken && found.kind == Outcome::Failed;
        open->over = exists ? CreatedOver::File : free ? CreatedOver::Nothing : CreatedOver::Other;
        if (const int error = MakeShadow(open->shadow, open->dir.get(), open->name, IndexOf(*open),
                                         open->keepMode, open->mode);
            error != 0) {
            Release(*open); // and the lock with it
            return CreateError(error);
        }
        DeferShadow(open->shadow, 0); // a created file starts empty: no byte of a file counts
        StoreHandle(fcb, kFileHandle, IndexOf(*open), open->generation);
        FillOpened(fcb, drive, 0, std::time(nullptr));
        return Done();
    }));
}

// The last close committed its file without its folder's flush.
bool closeUnconfirmed = false;

FileStatus Close(Fcb& fcb) {
    closeUnconfirmed = false;
    OpenFile* file = OpenFileOf(fcb);
    if (file == nullptr) return FileStatus::Failed;
    if (file->failed ||
        (file->shadow.fd.valid() && !file->shadow.filled && !file->shadow.deferred)) {
        Release(*file);
        return FileStatus::CriticalError;
    }
    if (!file->shadow.fd.valid()) {
        // Nothing was written: no system call, so an injected fault has nothing to
        // fail; the file keeps its content and its time.
        (void)NextFileFault();
        Release(*file);
        return FileStatus::Ok;
    }
    bool retry = false;
    const Attempted result = Persist(file->drive, [&](FaultKind fault) -> Outcome {
        if (std::exchange(retry, true)) {
            if (const Outcome found = FindFolderAgain(*file); !IsDone(found)) return found;
        }
        if (file->shadow.deferred && IsDone(WriteFaultOutcome(fault))) {
            const int original = file->file.valid() ? file->file.get() : -1;
            if (const Outcome done = CompleteShadow(file->shadow, original, file->size);
                !IsDone(done))
                return done;
        }
        return Commit(file->shadow, file->dir.get(), file->name, fault);
    });
    closeUnconfirmed = result == Attempted::Done && file->shadow.unconfirmed;
    Release(*file); // a commit that was given up leaves the file as it was
    return result == Attempted::Done ? FileStatus::Ok : FileStatus::CriticalError;
}

// How Delete lets a file go: removed, or moved into the drive's trash.
enum class Removal : uint8_t { Remove, Trash };

FileStatus Delete(Fcb& fcb, Removal removal) {
    Fields pattern{};
    const int drive = NamedDrive(fcb, Wildcards::Allowed, pattern);
    if (drive == 0) return FileStatus::Failed;
    bool removedAny = false;
    return StatusOf(Persist(drive, [&](FaultKind fault) -> Outcome {
        Fd dir;
        if (const Outcome opened = OpenDriveDirectory(drive, fault, dir); !IsDone(opened))
            return opened;
        std::vector<DirectoryEntry> entries;
        if (const Outcome listed = ListDirectory(dir.get(), entries); !IsDone(listed))
            return listed;
        bool matched = false;
        for (const DirectoryEntry& entry : entries) { // every spelling of a matching name goes
            if (!Matches(pattern, entry.fields)) continue;
            matched = true;
            if (fault == FaultKind::WriteProtected) return Critical(CriticalCode::WriteProtected);
            if (ListInUse(dir.get(), DriveDirectory(drive), entry.fields)) {
                lastRefusal = FileRefusal::InUse;
                return Failed();
            }
            const int failed = removal == Removal::Trash ? MoveIntoTrash(dir.get(), entry.name)
                               : ::unlinkat(dir.get(), entry.name.c_str(), 0) == 0 ? 0
                                                                                   : errno;
            if (failed != 0) {
                if (failed == ENOENT) continue;
                return WriteError(failed);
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
        std::vector<DirectoryEntry> entries;
        if (const Outcome listed = ListDirectory(dir.get(), entries); !IsDone(listed))
            return listed;
        std::vector<DirectoryEntry> names = entries;
        KeepPreferred(names);
        struct Move {
            std::string from;
            Fields to;
        };
        std::vector<Move> moves;
        for (const DirectoryEntry& entry : names) {
            if (!Matches(pattern, entry.fields)) continue;
            Move move{entry.name, {}};
            if (!Substitute(newName, entry.fields, move.to)) return Failed();
            moves.push_back(move);
        }
        if (moves.empty()) return renamedAny ? Done() : Failed();
        // Nothing changes when a new name is taken (in any spelling) or two coincide.
        for (std::size_t i = 0; i < moves.size(); ++i) {
            for (const DirectoryEntry& entry : entries) {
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
        // The new names, flushed into the folder, outlast a crash.
        if (renamedAny) ::fsync(dir.get());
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

SearchEntry ToSearchEntry(int drive, const DirectoryEntry& entry) {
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
        std::vector<DirectoryEntry> entries;
        if (const Outcome listed = ListDirectory(dir.get(), entries); !IsDone(listed))
            return listed;
        KeepPreferred(entries);
        found.clear();
        for (const DirectoryEntry& entry : entries) {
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
    WithStatus(status, [&] { return Delete(fcb, Removal::Remove); });
}
void FcbTrash(Fcb& fcb, FileStatus& status) {
    WithStatus(status, [&] { return Delete(fcb, Removal::Trash); });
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

bool FcbCloseUnconfirmed() {
    return closeUnconfirmed;
}

bool FcbWriteInPlace(Fcb& fcb, const uint8_t* data, uint16_t count, uint32_t at) {
    OpenFile* file = OpenFileOf(fcb);
    if (file == nullptr || file->readOnly || file->shadow.fd.valid() || !file->file.valid())
        return false;
    if (NextFileFault() != FaultKind::None) return false;
    file->ahead = ReadAhead{};
    return IsDone(WriteAll(file->file.get(), data, count, at)) &&
           ::fdatasync(file->file.get()) == 0;
}

void FcbAbandonAll() {
    for (OpenFile& file : openState.files)
        if (file.used) Release(file);
}

bool FcbTransferAbandoned(const Fcb& fcb) {
    const OpenFile* file = OpenFileOf(fcb);
    return file != nullptr && file->failed;
}

CreatedOver FcbCreatedOver(const Fcb& fcb) {
    const OpenFile* file = OpenFileOf(fcb);
    return file != nullptr ? file->over : CreatedOver::Other;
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
        if (file->shadow.deferred) {
            got = start < file->size ? std::min(total, file->size - start) : 0;
            return ReadDeferred(file->shadow, file->file.valid() ? file->file.get() : -1, buffer,
                                total, start, file->size);
        }
        const bool shadow = file->shadow.filled;
        got = 0;
        if (!shadow && !file->file.valid()) return Done();
        return ReadThrough(shadow ? nullptr : &file->ahead,
                           shadow ? file->shadow.fd.get() : file->file.get(), buffer, total, start,
                           file->size, got);
    });
    if (result != Attempted::Done) {
        file->failed = true;
        return;
    }
    const uint64_t records = (got + size - 1) / size;
    std::memset(buffer + got, 0, records * size - got);
    Advance(fcb, records);
}

// True when the file, with no shadow yet, holds exactly these bytes at start
// (or, for a cut, ends at start): writing them changes nothing, so no shadow
// is made for them.
bool HoldsAlready(OpenFile& file, const uint8_t* buffer, uint64_t total, uint64_t start) {
    static std::array<uint8_t, 8 * 512> held;
    if (file.shadow.fd.valid() || !file.file.valid()) return false;
    if (total == 0) return start == file.size;
    if (total > held.size() || start + total > file.size) return false;
    uint64_t got = 0;
    if (!IsDone(
            ReadThrough(&file.ahead, file.file.get(), held.data(), total, start, file.size, got)) ||
        got < total)
        return false;
    return std::memcmp(held.data(), buffer, total) == 0;
}

// A write of what the file holds already changes nothing. The first other write
// makes the file's shadow, deferred: it takes the writes, and its close copies
// in the rest of the file. count 0 sets the file's size to the random record
// times the record size.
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
    bool retry = false;
    const Attempted result = Persist(file->drive, [&](FaultKind fault) -> Outcome {
        if (std::exchange(retry, true)) {
            if (const Outcome found = FindFolderAgain(*file); !IsDone(found)) return found;
        }
        if (const Outcome injected = WriteFaultOutcome(fault); !IsDone(injected)) return injected;
        if (file->readOnly) return Critical(CriticalCode::WriteProtected);
        // A shadow begun again in a folder found afresh first gets what it held.
        if (const Outcome rewritten = WritePendingRewrite(file->shadow); !IsDone(rewritten))
            return rewritten;
        if (HoldsAlready(*file, buffer, total, start)) return Done();
        if (!file->shadow.fd.valid()) {
            if (const int error = MakeShadow(file->shadow, file->dir.get(), file->name,
                                             IndexOf(*file), file->keepMode, file->mode);
                error != 0)
                return WriteError(error);
            DeferShadow(file->shadow, file->size);
        }
        if (file->shadow.deferred) return WriteDeferred(file->shadow, buffer, total, start);
        if (!file->shadow.filled) {
            if (const Outcome filled =
                    FillShadow(file->shadow, file->file.valid() ? file->file.get() : -1);
                !IsDone(filled))
                return filled;
        }
        if (count == 0) {
            return ::ftruncate(file->shadow.fd.get(), static_cast<off_t>(start)) == 0
                       ? Done()
                       : WriteError(errno);
        }
        return WriteAll(file->shadow.fd.get(), buffer, total, start);
    });
    if (result != Attempted::Done) {
        file->failed = true;
        return;
    }
    file->size = count == 0 ? start : std::max(file->size, start + total);
    Advance(fcb, count);
    PutLong(&fcb.b[FcbOffset::FileSize], Saturated32(file->size));
}

} // namespace rx