// The critical-error mechanism shared by every file, drive and printer call:
// the pending error code, the guarded flag and the handler that decides between
// retry and ignore. The dialogue the handler shows is installed by the screen
// layer once the catalogue is loaded; before that a one-line prompt on standard
// output stands in for it.
#pragma once

#include <cstdint>

namespace rx {

// Error codes the handler receives, as the disk system numbers them.
enum class CriticalCode : uint8_t {
    WriteProtected = 0x00,
    NotReady = 0x02,
    OutOfPaper = 0x09,
    WriteFault = 0x0A,
    ReadFault = 0x0B,
    GeneralFailure = 0x0C,
};

// What the file layer knows of why a call met a critical error, for the line
// of the dialogue that names the drive's folder and the cause.
enum class CriticalCause : uint8_t {
    Unknown,
    FolderNotFound, // the drive's folder is missing
    DiskFull,       // no room left on the file system (or the quota)
    ReadOnly,       // a read-only file system, or a write-protected file
    NoPermission,   // no permission to read or write there
};
// While the dialogue is shown: the drive (1 = A; 0 when none is known) and
// the cause of the error it reports.
int CriticalErrorDrive();
CriticalCause CriticalErrorCause();

// What the handler tells the call that met the error. Abandon ends a block
// transfer that cannot be cured: the transfer does nothing more and its control
// block is marked failed, so that its close discards what it wrote and reports 7Fh.
enum class CriticalAction : uint8_t { Ignore = 0, Retry = 1, Abandon = 2 };

inline constexpr uint16_t kNoCriticalError = 0xFFFF;

// Pending code: kNoCriticalError, or the code of the error that was not retried.
extern uint16_t CriticalPendingCode;
// 1 while a block transfer or free-space query is under way.
extern uint16_t CriticalGuardedFlag;

// The user's answer in the dialogue. Abandon is offered only where a give-up
// would otherwise retry for ever (a block transfer).
enum class CriticalAnswer : uint8_t { Retry, GiveUp, Abandon };
using CriticalDialogue = CriticalAnswer (*)();

// Sets the dialogue the handler calls; nullptr restores the standard-output prompt.
void InstallCriticalErrorHandler(CriticalDialogue dialogue = nullptr);
void ClearCriticalError();

// Entered by the file layer when a call meets a critical error.
CriticalAction CriticalErrorHandler(CriticalCode code);

} // namespace rx
