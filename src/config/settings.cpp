// The configuration block and printer definition read from ROSTERIX.SYS.
#include "config/settings.h"

#include <array>
#include <cstring>

#include "platform/console.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/keys.h"
#include "platform/program_file_lock.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"

namespace rx {

SystemConfigBlock SystemConfig{};
PrinterDefinitionRecord PrinterDefinition{};
int PrinterCount = 0;

namespace {

using ConfigBytes = std::array<uint8_t, kConfigRecordSize>;

// The configuration block as this copy last found it in the settings file: read
// at start-up, written by its last save. Another copy's save since then is seen
// as a difference from it.
ConfigBytes settingsAsRead{};

// The configuration block the settings file holds now (zeros when the file is
// too short to hold it). False when the read was given up.
bool ReadConfigBlock(Fcb& fcb, ConfigBytes& block) {
    block.fill(0);
    fcb.setRecordSize(kConfigRecordSize);
    fcb.setRandomRecord(0);
    BlockRead(fcb, block.data(), 1);
    // A file too short to hold the whole block cannot be a settings file of
    // this version: the version check refuses the zeroed block.
    if (fcb.fileSize() < kConfigRecordSize) block.fill(0);
    return !FcbTransferAbandoned(fcb);
}

// The save itself, under the lock of the settings file.
bool SaveConfiguration() {
    Fcb fcb;
    FileStatus status = FileStatus::Failed;
    uint16_t key = 0, ext = 0;
    if (!OpenProgramFile(fcb, "SYS")) return false; // the changes stay in memory for this run
    ConfigBytes now{};
    const bool read = ReadConfigBlock(fcb, now);
    if (read && now != settingsAsRead) {
        // Another copy saved since this one read the file: writing over it
        // would silently undo that save.
        FcbAbandon(fcb);
        ShowMessageWait(212, key, ext, AllBytes());
        return false;
    }
    ConfigBytes block{};
    std::memcpy(block.data(), &SystemConfig, block.size());
    fcb.setRecordSize(kConfigRecordSize);
    fcb.setRandomRecord(0);
    if (read) BlockWrite(fcb, block.data(), 1);
    const bool written = read && fcb.randomRecord() == 1;
    if (!written)
        FcbAbandon(fcb);
    else
        FcbClose(fcb, status);
    if (written && status == FileStatus::Ok) {
        settingsAsRead = block;
        return true;
    }
    ShowMessageWait(120, key, ext, AllBytes());
    return false;
}

} // namespace

const uint8_t* ColourScheme(int k) {
    if (k < 1 || k > kColourSchemes) k = 1;
    // A monochrome display shows colour attributes only as normal, intense,
    // underline and reverse, which turns a colour scheme's screens unreadable
    // (no reverse bar, or all of it reverse): there every number shows the
    // monochrome scheme, whatever number is chosen.
    if (MonochromeAdapter()) k = 1;
    return SystemConfig.colourSchemes[k - 1];
}

void SelectColourScheme(int n) {
    SystemConfig.colourSchemeNumber = static_cast<uint8_t>(n);
    ApplyColourScheme(ColourScheme(n));
    RefreshScreen();
}

bool ReadConfiguration(SettingsRead what) {
    const bool readBlock = what == SettingsRead::AtStartUp;
    Fcb fcb;
    FileStatus status;
    MakeFcb(fcb, ' ', "ROSTERIX", "SYS");
    FcbOpen(fcb, status);
    // A cancelled critical error leaves no open file behind: the same as not
    // found. Only start-up ends the program for it; a printer chosen later
    // keeps the definition in memory.
    if (status != FileStatus::Ok) {
        if (readBlock) {
            WriteStandardOutput("ROSTERIX.SYS must be in default drive.");
            WriteStandardOutput("\n");
        }
        return false;
    }

    const uint32_t fileSize = fcb.fileSize();
    if (readBlock) {
        ReadConfigBlock(fcb, settingsAsRead);
        std::memcpy(&SystemConfig, settingsAsRead.data(), settingsAsRead.size());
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

bool OpenProgramFile(Fcb& fcb, std::string_view extension) {
    uint16_t key = 0, ext = 0;
    for (;;) {
        MakeFcb(fcb, ' ', "ROSTERIX", extension);
        FileStatus status = FileStatus::Failed;
        FcbOpen(fcb, status);
        if (status == FileStatus::Ok) return true;
        ShowMessageWait(79, key, ext, AllBytes());
        if (key == Char::Esc) return false;
    }
}

bool WriteConfiguration() {
    // One copy at a time saves: the check that nobody saved since this copy read
    // the file and the write must not be split by another copy's save.
    if (!LockProgramFile("SYS")) {
        uint16_t key = 0, ext = 0;
        ShowMessageWait(211, key, ext, AllBytes());
        return false;
    }
    const bool saved = SaveConfiguration();
    UnlockProgramFile();
    return saved;
}

} // namespace rx
