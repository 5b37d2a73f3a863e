// Internals shared by the file, drive and home services: an owning file
// descriptor, the outcomes of system calls, the attempt loop that meets critical
// errors, the guarded-flag scope and the free-sector arithmetic. Only src/platform includes this
// header (and the unit tests, for the arithmetic).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/fault.h"
#include "platform/fcb.h"

namespace rx {

// Enters the critical-error handler for an error met on drive n (1 = A; 0 when no
// drive is concerned), so that the stand-in prompt can name the drive.
CriticalAction CriticalErrorOnDrive(CriticalCode code, int driveNumber,
                                    CriticalCause cause = CriticalCause::Unknown);

// The free 512-byte sectors of available * fragmentSize bytes, saturating at
// the largest 32-bit count.
uint32_t FreeSectorsFrom(uint64_t available, uint64_t fragmentSize);

// The drive number (1 = A ... 11 = K) that a control-block drive byte or a drive
// argument selects: 0 is the default drive A. 0 when the byte names no drive.
inline int ResolveDrive(unsigned driveByte) {
    if (driveByte == 0) return 1;
    return driveByte <= kDriveCount ? static_cast<int>(driveByte) : 0;
}

// An open file descriptor, closed when the owner goes away.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Fd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

// What one attempt at an operating-system call came to: done, a plain failure
// (status FFh), or a critical error with its code.
struct Outcome {
    enum Kind : uint8_t { Done, Failed, Critical } kind = Done;
    CriticalCode code = CriticalCode::GeneralFailure;
    CriticalCause cause = CriticalCause::Unknown;
};
inline Outcome Done() {
    return {Outcome::Done, CriticalCode::GeneralFailure};
}
inline Outcome Failed() {
    return {Outcome::Failed, CriticalCode::GeneralFailure};
}
inline Outcome Critical(CriticalCode code, CriticalCause cause = CriticalCause::Unknown) {
    return {Outcome::Critical, code, cause};
}

// The outcome of a failed write, truncation, flush, rename or removal (errno error).
Outcome WriteError(int error);
// The outcome of a failed read.
Outcome ReadError(int error);
// The outcome of a failed open of a file that the directory lists.
Outcome OpenError(int error);
// The outcome of an injected fault at a point where the service writes.
Outcome WriteFaultOutcome(FaultKind fault);
inline bool IsDone(const Outcome& outcome) {
    return outcome.kind == Outcome::Done;
}
// openat, non-blocking (a FIFO under a list's name cannot hang the program).
int OpenAt(int dirFd, const std::string& name, int flags);
// The part of left one system call moves: at most 1 GiB.
uint64_t Chunk(uint64_t left);
// Writes size bytes at offset at; Done or the write's error.
Outcome WriteAll(int fd, const uint8_t* data, uint64_t size, uint64_t at);

// How a persistent call ended: done, failed (plainly, or the user gave the
// critical error up), or abandoned (a guarded transfer that cannot be cured).
enum class Attempted : uint8_t { Done, Failed, Abandoned };

// Makes attempts until one does not meet a critical error, or the handler does not
// answer retry. Before each attempt the test seam is asked for an injected fault,
// which the attempt treats as the matching operating-system error.
// A screen flushed before the call (a "please wait") is shown while it runs.
template <class Attempt> Attempted Persist(int driveNumber, Attempt&& attempt) {
    ShowFlushedScreen();
    for (;;) {
        const FaultKind fault = NextFileFault();
        const Outcome outcome = attempt(fault);
        if (outcome.kind == Outcome::Done) return Attempted::Done;
        if (outcome.kind == Outcome::Failed) return Attempted::Failed;
        switch (CriticalErrorOnDrive(outcome.code, driveNumber, outcome.cause)) {
        case CriticalAction::Retry:
            continue;
        case CriticalAction::Ignore:
            return Attempted::Failed;
        case CriticalAction::Abandon:
            return Attempted::Abandoned;
        }
        return Attempted::Failed;
    }
}

// CriticalGuardedFlag is 1 for the lifetime of a block transfer or free-space query.
class GuardedScope {
  public:
    GuardedScope() : saved_(CriticalGuardedFlag) { CriticalGuardedFlag = 1; }
    GuardedScope(const GuardedScope&) = delete;
    GuardedScope& operator=(const GuardedScope&) = delete;
    ~GuardedScope() { CriticalGuardedFlag = saved_; }

  private:
    uint16_t saved_;
};

} // namespace rx
