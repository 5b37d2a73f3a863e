// File control blocks and the file, drive and free-space services of the
// disk operating system layer. Drives A to K are directories (see docs/platform-files.md);
// every status-returning call clears the pending critical error, makes the call
// and reports 7Fh when a critical error was given up during it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rx {

// Result of a status-returning file call.
enum class FileStatus : uint8_t {
    Ok = 0x00,
    Failed = 0xFF,        // not found, no room in the directory, no more matches
    CriticalError = 0x7F, // a critical error was given up by the user
};

// Drives A to K: drive numbers 1 to 11.
inline constexpr int kDriveCount = 11;
// A file name in a control block: 8 name bytes and 3 extension bytes, blank padded.
inline constexpr int kNameBytes = 8;
inline constexpr int kExtensionBytes = 3;
// The extension of every list file.
inline constexpr std::string_view kListExtension = "DOC";

// The 37-byte file control block, laid out as the disk system defines it.
// Words and longs are little-endian.
namespace FcbOffset {
inline constexpr int Drive = 0;          // 0 = default drive, 1 = A ... 11 = K
inline constexpr int Name = 1;           // 8 bytes
inline constexpr int Extension = 9;      // 3 bytes
inline constexpr int CurrentBlock = 12;  // word
inline constexpr int RecordSize = 14;    // word
inline constexpr int FileSize = 16;      // long
inline constexpr int Date = 20;          // word
inline constexpr int Time = 22;          // word
inline constexpr int Reserved = 24;      // 8 bytes: the layer keeps its handle here
inline constexpr int CurrentRecord = 32; // byte
inline constexpr int RandomRecord = 33;  // long
inline constexpr int NewName = 17;       // rename: the new name, 8 bytes
inline constexpr int NewExtension = 25;  // rename: the new extension, 3 bytes
inline constexpr int Size = 37;
} // namespace FcbOffset

struct Fcb {
    std::array<uint8_t, FcbOffset::Size> b{};

    uint8_t drive() const { return b[FcbOffset::Drive]; }
    uint16_t recordSize() const {
        return static_cast<uint16_t>(b[FcbOffset::RecordSize] |
                                     (b[FcbOffset::RecordSize + 1] << 8));
    }
    void setRecordSize(uint16_t n) {
        b[FcbOffset::RecordSize] = static_cast<uint8_t>(n);
        b[FcbOffset::RecordSize + 1] = static_cast<uint8_t>(n >> 8);
    }
    uint32_t fileSize() const { return Long(FcbOffset::FileSize); }
    uint32_t randomRecord() const { return Long(FcbOffset::RandomRecord); }
    void setRandomRecord(uint32_t n) {
        for (int i = 0; i < 4; ++i)
            b[FcbOffset::RandomRecord + i] = static_cast<uint8_t>(n >> (8 * i));
    }

  private:
    uint32_t Long(int at) const {
        return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
               (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    }
};

// Directory entry delivered by a search, in control-block form: the drive,
// name and extension where a control block has them, then the fields below.
// The rest is zero.
namespace SearchOffset {
inline constexpr int Attribute = 12; // 1 = read-only
inline constexpr int FileSize = 29;  // long
} // namespace SearchOffset
using SearchEntry = std::array<uint8_t, FcbOffset::Size>;

// Files.
void FcbOpen(Fcb& fcb, FileStatus& status);
void FcbClose(Fcb& fcb, FileStatus& status);
void FcbCreate(Fcb& fcb, FileStatus& status);
void FcbDelete(Fcb& fcb, FileStatus& status);
// As FcbDelete, but the files go into the drive's trash (platform/trash.h).
void FcbTrash(Fcb& fcb, FileStatus& status);
void FcbRename(Fcb& fcb, FileStatus& status);
void FcbSearchFirst(Fcb& fcb, SearchEntry& buffer, FileStatus& status);
void FcbSearchNext(Fcb& fcb, SearchEntry& buffer, FileStatus& status);

// Random block transfers of count records of the control block's record size,
// starting at its random record number, which is advanced past them. They
// return no status; a critical error during them is retried until cured.
// buffer must hold count * recordSize bytes.
void BlockRead(Fcb& fcb, uint8_t* buffer, uint16_t count);
void BlockWrite(Fcb& fcb, const uint8_t* buffer, uint16_t count);

// True when the last FcbClose committed its file (status 00h: the new content
// is in place) but the folder could not be flushed, even when tried again, so
// the disk did not confirm that the change will survive a power cut.
bool FcbCloseUnconfirmed();

// Writes count bytes at byte offset at of the open file itself, with no shadow,
// and flushes them: for bytes that nothing relies on while they change (a
// list header's name: a list is read by its file's name), so that a change of
// them needs no room and no copy. False when the block is not open, has a
// shadow, was opened for reading, or the write or its flush failed; no
// dialogue is shown.
bool FcbWriteInPlace(Fcb& fcb, const uint8_t* data, uint16_t count, uint32_t at);

// Drops whatever the control block wrote since it was opened or created and
// closes it: the file on disk keeps its content from before. For operations
// that are cancelled after early writes.
void FcbAbandon(Fcb& fcb);
// FcbAbandon of every open control block: the program is ending at once.
void FcbAbandonAll();
// True when a transfer through the open control block was abandoned: its later
// transfers do nothing and its close reports 7Fh.
bool FcbTransferAbandoned(const Fcb& fcb);
// What the name of a control block that FcbCreate made carried in the folder:
// nothing (no file in any spelling, nothing else), a file that its close
// replaces, or something else (a folder, a file that cannot be examined).
enum class CreatedOver : uint8_t { Nothing, File, Other };
CreatedOver FcbCreatedOver(const Fcb& fcb);

// Why the last open, create, delete or rename failed with status FFh.
// A list file (extension DOC) is locked from its open or create to its close
// or abandon, with a lock of the system that it releases when the process
// ends: another copy of the program is then refused it (InUse), on a drive
// shared over the network too where its file system takes locks.
enum class FileRefusal : uint8_t {
    None,
    NotFound,   // no file of that name
    Unreadable, // the name exists but is not a plain file, or cannot be read
    InUse,      // another copy of the program has the list open or is creating it
};
FileRefusal LastFileRefusal();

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
