// DetectScreen and InitialiseSystem.
#include "startup/initialise.h"

#include <cstring>

#include "config/help.h"
#include "config/settings.h"
#include "entry/record_entry.h"
#include "lists/list_browse.h"
#include "lists/list_name_dialogue.h"
#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "screen/get_key.h"
#include "screen/line_edit.h"
#include "screen/screen_image.h"
#include "storage/record_cache.h"

namespace rx {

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

bool InitialiseSystem() {
    // What the lower layers hand up to: Alt-digits and F1; and the record
    // form, which the maintenance functions run.
    InstallColourHotKeyHandler(SelectColourScheme);
    InstallHelpHandler(ShowHelp);
    InstallRecordBrowser(
        [](Status& status, SaveRule save) { EditRecords(status, EntryMode::Browse, save); });

    // 1. Settings.
    if (!ReadConfiguration(SettingsRead::AtStartUp)) return false;

    // 2. Version.
    if (SystemConfig.versionMajor != 0 || SystemConfig.versionMinor != 2)
        return Fail("Incompatible version of ROSTERIX.SYS");

    // 3. Drives: the diskette drives count as present without a test.
    DriveLetters.reset();
    int d = DisketteDrives();
    for (int n = 1; n <= kDriveCount; ++n, --d) {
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
