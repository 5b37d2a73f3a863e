// The file routines on top of the control-block calls, and the globals of the
// data drive and of the last named open.
#include "platform/file_routines.h"

#include <algorithm>

namespace rx {

// Builds control blocks from a drive letter and a name, and wraps the open, read and free-space
// calls for callers that work with plain values. OpenNamedFile and DataDriveFree leave their
// details in the globals below, which hold until the next such call overwrites them. DataDrive is
// read afresh at each count, so a change of it shows only after DataDriveFree runs again.
char DataDrive = 'B';
uint16_t DataDriveFreeCount = 0;
uint32_t DataDriveFreeSectors = 0;
bool CriticalErrorFlag = false;
bool DiskFullFlag = false;
uint32_t (*FreeSectorCounter)(int driveNumber) = CountFreeSectors;

namespace {

constexpr uint16_t kFreeSectorLimit = 256;
// The open status that would report a full disk; no open returns it.
constexpr uint8_t kDiskFullOpenStatus = 0x0F;

bool DriveLetter(char c) {
    return c >= 'A' && c <= 'K';
}

// Cuts what is too long and pads what is short: LETTERHEAD in 8 bytes becomes LETTERHE.
void CopyPadded(uint8_t* to, std::size_t width, std::string_view from) {
    const std::size_t n = std::min(width, from.size());
    std::copy_n(from.begin(), n, to);
    std::fill(to + n, to + width, static_cast<uint8_t>(' '));
}

} // namespace

void MakeFcb(Fcb& fcb, char driveLetter, std::string_view name, std::string_view ext) {
    fcb.b.fill(0);
    // 'C' is 43h, which gives drive 3.
    fcb.b[FcbOffset::Drive] =
        DriveLetter(driveLetter) ? static_cast<uint8_t>(driveLetter - 0x40) : 0;
    CopyPadded(&fcb.b[FcbOffset::Name], kNameBytes, name);
    CopyPadded(&fcb.b[FcbOffset::Extension], kExtensionBytes, ext);
}

void OpenNamedFile(Fcb& fcb, bool mustNotExist, bool& ok, std::string_view ext, char driveLetter,
                   std::string_view name) {
    MakeFcb(fcb, driveLetter, name, ext);
    FileStatus status = FileStatus::Failed;
    FcbOpen(fcb, status);
    CriticalErrorFlag = status == FileStatus::CriticalError;
    DiskFullFlag = static_cast<uint8_t>(status) == kDiskFullOpenStatus;
    ok = (status == FileStatus::Ok && !mustNotExist) ||
         (status == FileStatus::Failed && mustNotExist);
}

// The block is passed by value: the copy carries the same handle, and only its position advances.
// With records of one byte, the random record number is the byte offset.
void ReadBytesAt(Fcb fcb, uint8_t* buffer, uint16_t position, uint16_t count) {
    fcb.setRecordSize(1);
    fcb.setRandomRecord(position);
    BlockRead(fcb, buffer, count);
}

void DataDriveFree() {
    const int drive = DriveLetter(DataDrive) ? DataDrive - 0x40 : 0;
    const uint32_t sectors = FreeSectorCounter(drive);
    DataDriveFreeSectors = sectors;
    // Limited before it is narrowed: 70000 sectors cut to 16 bits would read as 4464.
    DataDriveFreeCount = static_cast<uint16_t>(std::min<uint32_t>(sectors, kFreeSectorLimit));
}

} // namespace rx
