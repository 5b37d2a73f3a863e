// The settings source (data/settings.txt): version, printer number, memory,
// colour schemes and printer table; the ROSTERIX.SYS and the printer-name
// block they build.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/data_layout.h"
#include "data/catalogue_source.h"
#include "data/source_text.h"

namespace rx::data {

inline constexpr int kMaxPrinters = 100;
inline constexpr int kPrinterNameCells = 36; // the printer box is 36 cells wide

struct ColourScheme {
    std::string name;
    std::array<uint8_t, kSchemeBytes> attributes{};
};

struct Printer {
    std::string name; // as written (UTF-8)
    std::vector<uint8_t> nameCp437;
    std::array<std::array<uint8_t, kSequenceBytes>, kPrinterSequences> sequences{};
    uint8_t lineEndFlag = 1;
};

struct Settings {
    uint8_t versionMajor = 0, versionMinor = 2;
    int printerNumber = 1;
    int memoryKb = 640;
    int colourSchemeNumber = 0;
    std::array<ColourScheme, kColourSchemes> schemes;
    std::vector<Printer> printers;
};

// Reads and checks the settings; every fault is reported to diag.
bool ReadSettings(const std::filesystem::path& path, Diagnostics& diag, Settings& settings);

// ROSTERIX.SYS: the 208-byte configuration block, then printer n at byte
// 207 + 74 x (n - 1).
std::vector<uint8_t> BuildSettingsFile(const Settings& settings);

// Block 93: one line per printer, each exactly 36 cells, in printer order.
Block PrinterNamesBlock(const Settings& settings);

} // namespace rx::data
