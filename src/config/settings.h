// The settings file ROSTERIX.SYS in memory: the configuration block and the
// definition of the selected printer.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/data_layout.h"
#include "platform/fcb.h"

namespace rx {

static_assert(std::endian::native == std::endian::little,
              "the settings are read and written as little-endian records");

// File bytes 0..207.
struct SystemConfigBlock {
    uint16_t printerNumber;     // 1-based index into the printer table
    uint16_t memoryParagraphs;  // memory the program may use, in paragraphs
    uint8_t versionMajor;       // 0
    uint8_t versionMinor;       // 2
    uint8_t colourSchemeNumber; // 1..10; 0 = none chosen yet
    uint8_t colourSchemes[kColourSchemes][kSchemeBytes];
    uint8_t printerByte0; // also byte 0 of printer 1; written back as read
};
static_assert(sizeof(SystemConfigBlock) == 208);
static_assert(offsetof(SystemConfigBlock, colourSchemes) == 7);
static_assert(offsetof(SystemConfigBlock, printerByte0) == 207);

// One printer record of the table (74 bytes): control sequence k (1..9) is
// bytes 8k-7 .. 8k-1.
struct PrinterDefinitionRecord {
    uint8_t unused0;
    struct Sequence {
        uint8_t bytes[kSequenceBytes];
        uint8_t unused;
    } sequences[kPrinterSequences];
    uint8_t lineEndFlag; // 0: line ends also send sequence 8
};
static_assert(sizeof(PrinterDefinitionRecord) == 74);
static_assert(offsetof(PrinterDefinitionRecord, lineEndFlag) == 73);

extern SystemConfigBlock SystemConfig;            // the configuration block of ROSTERIX.SYS
extern PrinterDefinitionRecord PrinterDefinition; // control sequences of the selected printer
// Printers in the table of the settings file, counted when it was read.
extern int PrinterCount;

// The 20 bytes of colour scheme k (1..10; anything else, and any k on a
// monochrome display, gives scheme 1).
const uint8_t* ColourScheme(int k);

// Makes scheme n the current one and shows the screen in it: what Alt-n does.
void SelectColourScheme(int n);

// What ReadConfiguration reads: at start-up the configuration block and the
// selected printer's definition, later the printer's definition only.
enum class SettingsRead : uint8_t { AtStartUp, PrinterOnly };

// Reads the settings file on the default drive. Returns false when the file
// cannot be opened; at start-up the failure message is then written to
// standard output and the program ends.
bool ReadConfiguration(SettingsRead what);

// Opens ROSTERIX.<extension> on the default drive for the screens that use
// it after start-up: while it cannot be opened, block 79 offers a retry (any
// key) or giving up (Esc, false).
bool OpenProgramFile(Fcb& fcb, std::string_view extension);

// Writes the configuration block over bytes 0 to 207 of the settings file; the
// printer table is never written. While the file cannot be opened, block 79
// offers a retry (any key) or giving up (Esc). The file is replaced whole or
// not at all: a write that fails (a full disk, a fault given up) leaves the old
// file and shows block 120. One copy of the program saves at a time, under the
// settings' lock; a copy that cannot get it shows block 211. A block that
// another copy saved after this one read the file is never written over: block
// 212 says so. Returns whether the settings were saved.
bool WriteConfiguration();

} // namespace rx
