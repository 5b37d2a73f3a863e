// Shadow copies: made, filled, committed over their file or thrown away, and
// the sweep of the shadows an earlier run left.
#include "platform/shadow_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/directory_names.h"
#include "platform/list_locks.h"

namespace rx {
namespace {

// How often a commit flushes a folder that fails to flush.
constexpr int kFolderFlushTries = 3;

// The drive directories swept in this run.
struct SweepState {
    std::vector<std::string> swept;
};
SweepState sweepState;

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

} // namespace

bool HasSuffix(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() + 1 && name.front() == '.' &&
           name.substr(name.size() - suffix.size()) == suffix;
}

bool IsShadowName(std::string_view name) {
    return HasSuffix(name, kShadowSuffix);
}

int MakeShadow(ShadowCopy& shadow, int dirFd, const std::string& fileName, int slot, bool keepMode,
               mode_t mode) {
    shadow.name = "." + fileName + "." + std::to_string(::getpid()) + "-" + std::to_string(slot) +
                  std::string(kShadowSuffix);
    for (int tries = 0; tries < 2; ++tries) {
        const int fd = ::openat(dirFd, shadow.name.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            shadow.fd.reset(fd);
            // The lock tells a sweep in another run that this shadow is in use.
            ::flock(fd, LOCK_EX | LOCK_NB);
            if (keepMode) ::fchmod(fd, mode);
            shadow.filled = false;
            return 0;
        }
        if (errno != EEXIST) return errno;
        // Left by an earlier run that had this process number.
        ::unlinkat(dirFd, shadow.name.c_str(), 0);
    }
    return EEXIST;
}

Outcome FillShadow(ShadowCopy& shadow, int fileFd) {
    if (::ftruncate(shadow.fd.get(), 0) != 0) return WriteError(errno);
    if (fileFd >= 0) {
        static std::array<uint8_t, 65536> buffer;
        uint64_t at = 0;
        for (;;) {
            const ssize_t n = ::pread(fileFd, buffer.data(), buffer.size(), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return ReadError(errno);
            if (n == 0) break;
            if (const Outcome written =
                    WriteAll(shadow.fd.get(), buffer.data(), static_cast<uint64_t>(n), at);
                !IsDone(written))
                return written;
            at += static_cast<uint64_t>(n);
        }
    }
    shadow.filled = true;
    return Done();
}

void DeferShadow(ShadowCopy& shadow, uint64_t size) {
    shadow.deferred = true;
    shadow.written.clear();
    shadow.kept = size;
}

namespace {

// Reads size bytes at `at` of fd into data; what lies past its end reads as zeros.
Outcome ReadRange(int fd, uint8_t* data, uint64_t size, uint64_t at) {
    uint64_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, static_cast<std::size_t>(size - got),
                                  static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadError(errno);
        if (n == 0) break;
        got += static_cast<uint64_t>(n);
    }
    std::memset(data + got, 0, static_cast<std::size_t>(size - got));
    return Done();
}

} // namespace

namespace {

// The most a deferred shadow gathers before it writes: more than a whole list.
constexpr uint64_t kGatheredMost = 256 * 1024;

// The gathered writes into the shadow's file; kept for a retry when that fails.
Outcome WriteGathered(ShadowCopy& shadow) {
    if (shadow.pending.empty()) return Done();
    if (const Outcome done = WriteAll(shadow.fd.get(), shadow.pending.data(), shadow.pending.size(),
                                      shadow.pendingAt);
        !IsDone(done))
        return done;
    shadow.pending.clear();
    return Done();
}

} // namespace

Outcome WriteDeferred(ShadowCopy& shadow, const uint8_t* data, uint64_t size, uint64_t at) {
    std::vector<Extent>& written = shadow.written;
    std::vector<uint8_t>& pending = shadow.pending;
    const bool follows = !pending.empty() && at == shadow.pendingAt + pending.size() &&
                         pending.size() + size <= kGatheredMost;
    if (!follows) {
        if (const Outcome done = WriteGathered(shadow); !IsDone(done)) return done;
    }
    if (size == 0) {
        if (::ftruncate(shadow.fd.get(), static_cast<off_t>(at)) != 0) return WriteError(errno);
        std::erase_if(written, [at](const Extent& e) { return e.begin >= at; });
        if (!written.empty() && written.back().end > at) written.back().end = at;
        shadow.kept = std::min(shadow.kept, at);
        return Done();
    }
    if (follows) {
        pending.insert(pending.end(), data, data + size);
    } else if (size <= kGatheredMost) {
        pending.assign(data, data + size);
        shadow.pendingAt = at;
    } else if (const Outcome done = WriteAll(shadow.fd.get(), data, size, at); !IsDone(done)) {
        return done;
    }
    // The new range joins every range it meets or touches.
    Extent added{at, at + size};
    auto first = std::lower_bound(written.begin(), written.end(), added.begin,
                                  [](const Extent& e, uint64_t b) { return e.end < b; });
    auto last = first;
    while (last != written.end() && last->begin <= added.end) {
        added.begin = std::min(added.begin, last->begin);
        added.end = std::max(added.end, last->end);
        ++last;
    }
    first = written.erase(first, last);
    written.insert(first, added);
    return Done();
}

Outcome ReadDeferred(const ShadowCopy& shadow, int fileFd, uint8_t* data, uint64_t size,
                     uint64_t at, uint64_t length) {
    const uint64_t end = std::min(at + size, length);
    if (at >= end) return Done();
    // The file's bytes that still count, then the ranges written over them.
    const uint64_t fromFile = std::min(end, shadow.kept);
    if (fileFd >= 0 && at < fromFile) {
        if (const Outcome read = ReadRange(fileFd, data, fromFile - at, at); !IsDone(read))
            return read;
    }
    if (fromFile < end) {
        const uint64_t from = std::max(at, fromFile);
        std::memset(data + (from - at), 0, static_cast<std::size_t>(end - from));
    }
    // The ranges written, then the gathered writes, which are newer.
    const uint64_t gatheredEnd = shadow.pendingAt + shadow.pending.size();
    for (const Extent& e : shadow.written) {
        uint64_t b = std::max(e.begin, at);
        uint64_t f = std::min(e.end, end);
        if (!shadow.pending.empty() && b >= shadow.pendingAt && b < gatheredEnd)
            b = std::min(gatheredEnd, f); // what is gathered is not read from the file
        if (!shadow.pending.empty() && f > shadow.pendingAt && f <= gatheredEnd)
            f = std::max(shadow.pendingAt, b);
        if (b >= f) continue;
        if (const Outcome read = ReadRange(shadow.fd.get(), data + (b - at), f - b, b);
            !IsDone(read))
            return read;
    }
    const uint64_t b = std::max(shadow.pendingAt, at);
    const uint64_t f = std::min(gatheredEnd, end);
    if (!shadow.pending.empty() && b < f)
        std::memcpy(data + (b - at), shadow.pending.data() + (b - shadow.pendingAt), f - b);
    return Done();
}

Outcome CompleteShadow(ShadowCopy& shadow, int fileFd, uint64_t length) {
    // A shadow begun again in a folder found afresh first gets what it held,
    // then what was gathered: completing it before would be undone by them.
    if (const Outcome rewritten = WritePendingRewrite(shadow); !IsDone(rewritten)) return rewritten;
    if (const Outcome done = WriteGathered(shadow); !IsDone(done)) return done;
    static std::array<uint8_t, 65536> buffer;
    uint64_t at = 0;
    const auto copy = [&](uint64_t from, uint64_t to) -> Outcome {
        for (uint64_t p = from; p < to;) {
            const uint64_t n = std::min<uint64_t>(to - p, buffer.size());
            if (const Outcome read = ReadRange(fileFd, buffer.data(), n, p); !IsDone(read))
                return read;
            if (const Outcome done = WriteAll(shadow.fd.get(), buffer.data(), n, p); !IsDone(done))
                return done;
            p += n;
        }
        return Done();
    };
    const uint64_t kept = fileFd >= 0 ? std::min(shadow.kept, length) : 0;
    for (const Extent& e : shadow.written) {
        if (const Outcome done = copy(at, std::min(e.begin, kept)); !IsDone(done)) return done;
        at = std::max(at, e.end);
    }
    if (const Outcome done = copy(at, kept); !IsDone(done)) return done;
    if (::ftruncate(shadow.fd.get(), static_cast<off_t>(length)) != 0) return WriteError(errno);
    shadow.deferred = false;
    shadow.written.clear();
    shadow.filled = true;
    return Done();
}

Outcome WritePendingRewrite(ShadowCopy& shadow) {
    if (!shadow.rewriteNeeded) return Done();
    if (::ftruncate(shadow.fd.get(), 0) != 0) return WriteError(errno);
    if (const Outcome written =
            WriteAll(shadow.fd.get(), shadow.rewrite.data(), shadow.rewrite.size(), 0);
        !IsDone(written))
        return written;
    shadow.rewriteNeeded = false;
    shadow.rewrite.clear();
    return Done();
}

Outcome MoveShadow(ShadowCopy& shadow, int dirFd, const std::string& fileName, int slot,
                   bool keepMode, mode_t mode) {
    ShadowCopy moved;
    if (shadow.filled || shadow.deferred) {
        moved.rewrite = shadow.rewrite;
        if (!shadow.rewriteNeeded && !ReadWhole(shadow.fd.get(), moved.rewrite))
            return Critical(CriticalCode::ReadFault);
    }
    if (const int error = MakeShadow(moved, dirFd, fileName, slot, keepMode, mode); error != 0)
        return WriteError(error);
    // One neither filled nor deferred is filled from the file again. What was
    // gathered is newer than what the old file holds: it is written after it.
    moved.filled = shadow.filled;
    moved.deferred = shadow.deferred;
    moved.written = shadow.written;
    moved.pending = shadow.pending;
    moved.pendingAt = shadow.pendingAt;
    moved.kept = shadow.kept;
    moved.rewriteNeeded = shadow.filled || shadow.deferred;
    shadow = std::move(moved); // the old one went with its folder
    return Done();
}

Outcome Commit(ShadowCopy& shadow, int dirFd, const std::string& fileName, FaultKind fault) {
    if (const Outcome injected = WriteFaultOutcome(fault); !IsDone(injected)) return injected;
    const int fd = shadow.fd.get();
    if (!shadow.renamed) {
        if (const Outcome rewritten = WritePendingRewrite(shadow); !IsDone(rewritten))
            return rewritten;
        if (const Outcome gathered = WriteGathered(shadow); !IsDone(gathered)) return gathered;
        if (::fsync(fd) != 0) {
            const int error = errno;
            // The kernel may have dropped the pages it could not write and will not
            // report that again: the retry writes the content anew from what the
            // cache still holds.
            if (!shadow.rewriteNeeded && ReadWhole(fd, shadow.rewrite)) shadow.rewriteNeeded = true;
            return WriteError(error);
        }
        if (::renameat(dirFd, shadow.name.c_str(), dirFd, fileName.c_str()) != 0)
            return WriteError(errno);
        shadow.renamed = true;
    }
    for (int tries = 1;; ++tries) {
        if (fault != FaultKind::FolderFlush && (::fsync(dirFd) == 0 || errno == EINVAL))
            return Done();
        if (tries == kFolderFlushTries) break;
        fault = NextFileFault();
    }
    shadow.unconfirmed = true;
    return Done();
}

void DiscardShadow(ShadowCopy& shadow, int dirFd) {
    if (shadow.fd.valid() && !shadow.renamed) ::unlinkat(dirFd, shadow.name.c_str(), 0);
    shadow.fd.reset();
    shadow.pending.clear();
}

void SweepStaleShadows(const std::string& path, int dirFd) {
    std::vector<std::string>& swept = sweepState.swept;
    if (std::find(swept.begin(), swept.end(), path) != swept.end()) return;
    swept.push_back(path);
    std::vector<std::string> names;
    if (!DirectoryNames(dirFd, names)) return;
    std::vector<std::string> shadows;
    for (std::string& name : names) {
        if (IsShadowName(name) || HasSuffix(name, kLockSuffix)) shadows.push_back(std::move(name));
    }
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

} // namespace rx
