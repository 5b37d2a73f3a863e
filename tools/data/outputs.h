// The generated outputs besides the three data files: the catalogue word-sum
// header and the shipped-files source; writing a file only when it changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/source_text.h"

namespace rx::data {

struct NamedFile {
    std::string name;
    std::vector<uint8_t> bytes;
    bool refreshed = false; // replaced in an existing home when it holds an older version
};

// A file as an earlier version shipped it: its name and SHA-256.
struct EarlierVersion {
    std::string name;
    std::string sha256;
};

// data/shipped-history.txt, when it exists: "<sha256>  <name>" per line, #
// starts a comment. Faults are reported against the file and line.
void ReadShippedHistory(const std::filesystem::path& path, const std::vector<NamedFile>& shipped,
                        Diagnostics& diag, std::vector<EarlierVersion>& earlier);

// Writes bytes to path unless the file already holds exactly these bytes, so
// an unchanged output keeps its time stamp. False (with a reason) on failure.
bool WriteIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                    std::string& error);

// catalogue_sum.h: the integrity constant of the shipped catalogue.
std::string CatalogueSumHeader(uint16_t sum);

// shipped_files.cpp: kShippedFiles and kShippedFileCount holding the files,
// kEarlierShipped and kEarlierShippedCount the earlier versions.
std::string ShippedFilesSource(const std::vector<NamedFile>& files,
                               const std::vector<EarlierVersion>& earlier);

} // namespace rx::data
