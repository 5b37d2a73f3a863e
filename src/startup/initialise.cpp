// DetectScreen, ReadConfiguration and InitialiseSystem.
#include "startup/initialise.h"

#include <cstring>

#include "config/settings.h"
#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "screen/screen_image.h"

namespace rx {

ByteSet DriveLetters;
uint16_t MemoryTop = 0;
uint16_t FarPoolStart = 0;
uint16_t BlockRecords = 8;

namespace {

bool Fail(const char* message) {
    WriteStandardOutput(message);
    WriteStandardOutput("\n");
    return false;
}

} // namespace

void DetectScreen() {
    GetVideoSegment(DisplaySegment);
    BlockRecords = 8;
}

bool ReadConfiguration(bool readBlock) {
    Fcb fcb;
    FileStatus status;
    MakeFcb(fcb, ' ', "ROSTERIX", "SYS");
    FcbOpen(fcb, status);
    // A cancelled critical error leaves no open file behind: the same as not
    // found. Only start-up ends the program for it; a printer chosen later
    // keeps the definition in memory.
    if (status != FileStatus::Ok)
        return readBlock ? Fail("ROSTERIX.SYS must be in default drive.") : false;

    const uint32_t fileSize = fcb.fileSize();
    fcb.setRandomRecord(0);
    fcb.setRecordSize(kConfigRecordSize);
    if (readBlock) {
        std::array<uint8_t, kConfigRecordSize> block{};
        BlockRead(fcb, block.data(), 1);
        // A file too short to hold the whole block cannot be a settings file of
        // this version: the version check refuses the zeroed block.
        if (fileSize < kConfigRecordSize) block.fill(0);
        std::memcpy(&SystemConfig, block.data(), block.size());
    }

    // A damaged file may name a printer beyond its table: printer 1 stands in.
    PrinterCount = fileSize > kPrinterTableStart
                       ? static_cast<int>((fileSize - kPrinterTableStart) / kPrinterRecordSize)
                       : 0;
    int n = static_cast<int16_t>(SystemConfig.printerNumber);
    if (n < 1 || n > PrinterCount) {
        n = 1;
        SystemConfig.printerNumber = 1;
    }
    std::array<uint8_t, kPrinterRecordSize> record{};
    std::memcpy(record.data(), &PrinterDefinition, record.size());
    ReadBytesAt(fcb, record.data(),
                static_cast<uint16_t>(kPrinterTableStart + kPrinterRecordSize * (n - 1)),
                kPrinterRecordSize);
    std::memcpy(&PrinterDefinition, record.data(), record.size());
    FcbClose(fcb, status);
    return true;
}

bool InitialiseSystem() {
    // 1. Settings.
    if (!ReadConfiguration(true)) return false;

    // 2. Version.
    if (SystemConfig.versionMajor != 0 || SystemConfig.versionMinor != 2)
        return Fail("Incompatible version of ROSTERIX.SYS");

    // 3. Drives: the diskette drives count as present without a test.
    DriveLetters.reset();
    int d = DisketteDrives();
    for (int n = 1; n <= 11; ++n, --d) {
        if (d >= 0 || DriveExists(n)) {
            DriveLetters.set(static_cast<std::size_t>('A' + n - 1));
            DriveLetters.set(static_cast<std::size_t>('a' + n - 1));
        }
    }
    ClearCriticalError();

    // 4. Colour scheme, adjusted to the display. A number beyond the ten
    // schemes, from a damaged file, is treated as none chosen.
    uint8_t& scheme = SystemConfig.colourSchemeNumber;
    if (scheme > kColourSchemes) scheme = 0;
    if (scheme == 0) scheme = MonochromeAdapter() ? 1 : 3;
    if (MonochromeAdapter() && scheme >= 2) scheme = 1;
    if (!MonochromeAdapter() && scheme < 2) scheme = 3;
    ApplyColourScheme(ColourScheme(scheme));

    // 5. The screen image directly above the 64 KB data segment, the far
    // memory pool directly above its 4000 bytes.
    SetImageSegment(static_cast<uint16_t>(kDataSegment + 0x1000));
    FarPoolStart = static_cast<uint16_t>(ScreenImage.seg + 0xFA);

    // 6. The configured memory limit, honoured above 160 KB only.
    MemoryTop = PrefixMemoryTop();
    const uint32_t limit = static_cast<uint32_t>(kPrefixSegment) + SystemConfig.memoryParagraphs;
    if (limit <= 0xFFFF && MemoryTop > limit && SystemConfig.memoryParagraphs >= 0x2801)
        MemoryTop = static_cast<uint16_t>(limit);

    // 7. At least the screen image and a 300-paragraph pool.
    if (static_cast<uint32_t>(ScreenImage.seg) + 0x226 > MemoryTop) {
        WriteStandardOutput("System memory configuration too small. \a\n");
        return Fail("ROSTERIX requires at least 150K. ");
    }

    // 8. Give back what the program may not use.
    if (DosMajorVersion() >= 2) {
        bool ok = false;
        uint16_t granted =
            DosResizeBlock(kPrefixSegment, static_cast<uint16_t>(MemoryTop - kPrefixSegment), ok);
        MemoryTop = static_cast<uint16_t>(kPrefixSegment + granted);
    }
    return true;
}

} // namespace rx
