// The critical-error handler: the pending code, the guarded flag, the installed
// dialogue (or the one-line prompt on standard output that stands in for it before
// the catalogue is loaded) and the choice between retry, ignore and abandon.
#include "platform/critical_error.h"

#include <string>

#include "platform/console.h"
#include "platform/files_internal.h"
#include "platform/keys.h"

namespace rx {

uint16_t CriticalPendingCode = kNoCriticalError;
uint16_t CriticalGuardedFlag = 0;

namespace {

CriticalDialogue installedDialogue = nullptr;
int errorDrive = 0; // drive of the call that met the error; 0 when none is known
CriticalCause errorCause = CriticalCause::Unknown;

std::string ProblemText(CriticalCode code, int driveNumber) {
    std::string drive;
    if (driveNumber >= 1 && driveNumber <= kDriveCount) {
        drive = "Drive ";
        drive += static_cast<char>('A' + driveNumber - 1);
        drive += ':';
    }
    switch (code) {
    case CriticalCode::NotReady:
        return drive.empty() ? "The drive is not ready." : drive + " is not ready.";
    case CriticalCode::WriteProtected:
        return drive.empty() ? "The disk is write-protected." : drive + " is write-protected.";
    case CriticalCode::ReadFault:
        return drive.empty() ? "The disk cannot be read." : drive + " cannot be read.";
    case CriticalCode::WriteFault:
        return drive.empty() ? "The disk cannot be written (full or faulty)."
                             : drive + " cannot be written (full or faulty).";
    case CriticalCode::OutOfPaper:
        return "The printer is out of paper.";
    case CriticalCode::GeneralFailure:
        break;
    }
    return drive.empty() ? "A device has failed." : drive + " has failed.";
}

// The stand-in dialogue: one line on standard output and one key. Esc, or no
// keyboard (-1), cancels: an unguarded call gives up; a guarded transfer is
// abandoned, since a give-up there would be retried for ever.
CriticalAnswer StandardOutputPrompt(CriticalCode code) {
    WriteStandardOutput(ProblemText(code, errorDrive) + " Press any key to retry, Esc to cancel. ");
    const int key = ReadPlainKey();
    WriteStandardOutput("\n");
    if (key >= 0 && key != Char::Esc) return CriticalAnswer::Retry;
    return CriticalGuardedFlag != 0 ? CriticalAnswer::Abandon : CriticalAnswer::GiveUp;
}

} // namespace

void InstallCriticalErrorHandler(CriticalDialogue dialogue) {
    installedDialogue = dialogue;
}

void ClearCriticalError() {
    CriticalPendingCode = kNoCriticalError;
}

CriticalAction CriticalErrorHandler(CriticalCode code) {
    // A further error after a give-up in the same call, or the drive probe (which
    // sets the pending code beforehand): ignore at once, without a dialogue.
    if (CriticalPendingCode != kNoCriticalError) return CriticalAction::Ignore;
    CriticalPendingCode = static_cast<uint8_t>(code);
    const CriticalAnswer answer =
        installedDialogue != nullptr ? installedDialogue() : StandardOutputPrompt(code);
    if (answer == CriticalAnswer::Retry) {
        ClearCriticalError();
        return CriticalAction::Retry;
    }
    if (CriticalGuardedFlag != 0) {
        // A transfer reports no status: a give-up repeats it; only an explicit
        // abandon ends it.
        ClearCriticalError();
        return answer == CriticalAnswer::Abandon ? CriticalAction::Abandon : CriticalAction::Retry;
    }
    // The pending code stays, and the status-returning call reports 7Fh.
    return CriticalAction::Ignore;
}

CriticalAction CriticalErrorOnDrive(CriticalCode code, int driveNumber, CriticalCause cause) {
    const int saved = errorDrive;
    const CriticalCause savedCause = errorCause;
    errorDrive = driveNumber;
    errorCause = cause;
    const CriticalAction action = CriticalErrorHandler(code);
    errorDrive = saved;
    errorCause = savedCause;
    return action;
}

int CriticalErrorDrive() {
    return errorDrive;
}

CriticalCause CriticalErrorCause() {
    return errorCause;
}

} // namespace rx
