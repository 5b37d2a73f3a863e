// File control blocks and the file, drive and free-space services of the
// disk operating system layer. Drives A to K are directories (see docs/platform-files.md);
// every status-returning call clears the pending critical error, makes the call
// and reports 7Fh when a critical error was given up during it.
#pragma once

#include <array>
#include <cstdint>

namespace rx {

// Result of a status-returning file call.
enum class FileStatus : uint8_t {
    Ok = 0x00,
    Failed = 0xFF,        // not found, no room in the directory, no more matches
    CriticalError = 0x7F, // a critical error was given up by the user
};

// The 37-byte file control block, laid out as the disk system defines it.
//   0      drive (0 = default drive, 1 = A ... 11 = K)
//   1..8   name, blank padded        9..11  extension, blank padded
//   12..13 current block             14..15 record size (little-endian)
//   16..19 file size                 20..21 date      22..23 time
//   24..31 reserved: the layer keeps its handle for the open file here
//   32     current record            33..36 random record number (little-endian)
// Rename takes the new name at 17..24 and the new extension at 25..27.
struct Fcb {
    std::array<uint8_t, 37> b{};

    uint8_t drive() const { return b[0]; }
    uint16_t recordSize() const { return static_cast<uint16_t>(b[14] | (b[15] << 8)); }
    void setRecordSize(uint16_t n) {
        b[14] = static_cast<uint8_t>(n);
        b[15] = static_cast<uint8_t>(n >> 8);
    }
    uint32_t fileSize() const {
        return static_cast<uint32_t>(b[16]) | (static_cast<uint32_t>(b[17]) << 8) |
               (static_cast<uint32_t>(b[18]) << 16) | (static_cast<uint32_t>(b[19]) << 24);
    }
    uint32_t randomRecord() const {
        return static_cast<uint32_t>(b[33]) | (static_cast<uint32_t>(b[34]) << 8) |
               (static_cast<uint32_t>(b[35]) << 16) | (static_cast<uint32_t>(b[36]) << 24);
    }
    void setRandomRecord(uint32_t n) {
        for (int i = 0; i < 4; ++i) b[33 + i] = static_cast<uint8_t>(n >> (8 * i));
    }
};

// Directory entry delivered by a search, in control-block form:
// byte 0 the drive number, 1..8 name, 9..11 extension, 12 attribute,
// 29..32 the file size (little-endian). The rest is zero.
using SearchEntry = std::array<uint8_t, 37>;

// Files.
void FcbOpen(Fcb& fcb, FileStatus& status);
void FcbClose(Fcb& fcb, FileStatus& status);
void FcbCreate(Fcb& fcb, FileStatus& status);
void FcbDelete(Fcb& fcb, FileStatus& status);
void FcbRename(Fcb& fcb, FileStatus& status);
void FcbSearchFirst(Fcb& fcb, SearchEntry& buffer, FileStatus& status);
void FcbSearchNext(Fcb& fcb, SearchEntry& buffer, FileStatus& status);

// Random block transfers of count records of the control block's record size,
// starting at its random record number, which is advanced past them. They
// return no status; a critical error during them is retried until cured.
// buffer must hold count * recordSize bytes.
void BlockRead(Fcb& fcb, uint8_t* buffer, uint16_t count);
void BlockWrite(Fcb& fcb, const uint8_t* buffer, uint16_t count);

// Drops whatever the control block wrote since it was opened or created and
// closes it: the file on disk keeps its content from before. For operations
// that are cancelled after early writes.
void FcbAbandon(Fcb& fcb);

// Drives.
uint8_t CurrentDrive();            // 0 = A
bool DriveExists(int driveNumber); // 1 = A; no critical-error dialogue during the test
int DisketteDrives();              // number of diskette drives minus one
// Free 512-byte sectors on drive n (1 = A), under the guarded flag.
uint32_t CountFreeSectors(int driveNumber);

// Date of the local calendar.
struct DosDate {
    int year;  // e.g. 2026
    int month; // 1..12
    int day;   // 1..31
};
DosDate GetDate();

} // namespace rx
