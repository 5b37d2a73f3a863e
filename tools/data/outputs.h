// The generated outputs besides the three data files: the catalogue word-sum
// header and the shipped-files source; writing a file only when it changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rx::data {

struct NamedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Writes bytes to path unless the file already holds exactly these bytes, so
// an unchanged output keeps its time stamp. False (with a reason) on failure.
bool WriteIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                    std::string& error);

// catalogue_sum.h: the integrity constant of the shipped catalogue.
std::string CatalogueSumHeader(uint16_t sum);

// shipped_files.cpp: kShippedFiles and kShippedFileCount holding the files.
std::string ShippedFilesSource(const std::vector<NamedFile>& files);

} // namespace rx::data
