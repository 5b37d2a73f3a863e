// The lock of a program file: a list lock on the program file's name.
#include "platform/program_file_lock.h"

#include <time.h>

#include "platform/drive_directory.h"
#include "platform/fcb_names.h"
#include "platform/file_routines.h"
#include "platform/files_internal.h"
#include "platform/home.h"
#include "platform/list_locks.h"

namespace rx {
namespace {

constexpr int kRetryMs = 20;

int heldSlot = -1; // the lock slot LockProgramFile holds, -1 for none

} // namespace

bool LockProgramFile(std::string_view extension) {
    UnlockProgramFile();
    Fcb fcb;
    MakeFcb(fcb, ' ', "ROSTERIX", extension);
    Fields fields{};
    const int drive = ResolveDrive(fcb.b[FcbOffset::Drive]);
    if (!ReadFields(&fcb.b[FcbOffset::Name], Wildcards::Refused, fields)) return true;
    Fd dir;
    if (!IsDone(OpenDriveDirectory(drive, FaultKind::None, dir))) return true;
    for (int waited = 0;; waited += kRetryMs) {
        if (AcquireListLock(dir.get(), DriveDirectory(drive), fields, heldSlot) == Locked::Yes)
            return true;
        if (waited >= kProgramFileLockWaitMs) return false;
        const timespec pause{0, kRetryMs * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
}

void UnlockProgramFile() {
    ReleaseListLock(heldSlot);
    heldSlot = -1;
}

} // namespace rx
