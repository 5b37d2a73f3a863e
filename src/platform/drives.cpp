// Drives and the calendar: the current drive, the diskette count, the drive
// probe, the free space of a drive and the local date.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <ctime>
#include <string>

#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/files_internal.h"
#include "platform/home.h"

namespace rx {

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// The system runs with A current.
uint8_t CurrentDrive() {
    return 0;
}

// Two diskette drives: A and B count as present without a test.
int DisketteDrives() {
    return 1;
}

bool DriveExists(int driveNumber) {
    if (driveNumber < 1 || driveNumber > kDriveCount) return false;
    // A pending code makes the handler ignore at once: no dialogue during the probe.
    CriticalPendingCode = 0;
    const bool present = IsDirectory(DriveDirectory(driveNumber));
    ClearCriticalError();
    return present;
}

uint32_t FreeSectorsFrom(uint64_t available, uint64_t fragmentSize) {
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(available, fragmentSize, &bytes)) return 0xFFFFFFFFu;
    const uint64_t sectors = bytes / 512;
    return sectors > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sectors);
}

uint32_t CountFreeSectors(int driveNumber) {
    const GuardedScope guarded;
    const int drive = driveNumber < 0 ? 0 : ResolveDrive(static_cast<unsigned>(driveNumber));
    if (drive == 0) return 0;
    uint32_t sectors = 0;
    const Attempted result = Persist(drive, [&](FaultKind fault) -> Outcome {
        if (fault == FaultKind::NotReady) return Critical(CriticalCode::NotReady);
        const std::string path = DriveDirectory(drive);
        struct statvfs space {};
        if (!IsDirectory(path) || ::statvfs(path.c_str(), &space) != 0)
            return Critical(CriticalCode::NotReady);
        sectors = FreeSectorsFrom(space.f_bavail, space.f_frsize);
        return Done();
    });
    return result == Attempted::Done ? sectors : 0;
}

DosDate GetDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return {1980, 1, 1};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace rx
