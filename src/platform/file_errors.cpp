// The operating system's errors as the outcomes of the file service, and the
// plain write and open calls every part of it uses.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/files_internal.h"

namespace rx {

// Turns errno values and injected faults into outcomes of the file service, and wraps the calls
// that need care. Writing, reading and opening have separate translations because one errno can
// mean different things: ENOENT is a drive not ready for a write but a plain failure for an open.
// WriteAll reports through WriteError, so its callers see outcomes only. An Fd owns its
// descriptor: reset closes the one held before it takes the next.
void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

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

Outcome WriteFaultOutcome(FaultKind fault) {
    switch (fault) {
    // This fault concerns only the flush of a folder, so a write goes ahead as if there were none.
    case FaultKind::None:
    case FaultKind::FolderFlush:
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

// O_NONBLOCK keeps the open of a pipe without a writer from hanging. No mode is passed, so flags
// must not include O_CREAT.
int OpenAt(int dirFd, const std::string& name, int flags) {
    return ::openat(dirFd, name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// Limits one call to 1 GiB, which keeps the count well within what a single transfer can report.
uint64_t Chunk(uint64_t left) {
    return std::min<uint64_t>(left, uint64_t{1} << 30);
}

// Continues after a short write from where it stopped. On an error the bytes already written stay
// in the file.
Outcome WriteAll(int fd, const uint8_t* data, uint64_t size, uint64_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, Chunk(size), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return WriteError(errno);
        // Without this, a write that makes no progress would loop forever; it counts as a full
        // disk.
        if (n == 0) return WriteError(ENOSPC);
        data += n;
        size -= static_cast<uint64_t>(n);
        at += static_cast<uint64_t>(n);
    }
    return Done();
}

} // namespace rx
