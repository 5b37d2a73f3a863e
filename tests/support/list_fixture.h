// List files built byte by byte from the file format, independently of the
// code that writes them, for tests that compare files on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rx::test {

using Bytes = std::vector<uint8_t>;

// One 512-byte record: the prefix, then name and value pairs, then zeros.
Bytes RecordBlock(const std::vector<std::string>& names, const std::vector<std::string>& values);

// The 1024-byte header the system writes for a list of count records.
Bytes HeaderBytes(const std::string& name, const std::string& created, const std::string& updated,
                  int count);

// A whole list file as the system writes it: header with name, dates, count,
// tables and banner, then one record block per record.
Bytes ListFileBytes(const std::string& name, const std::string& created, const std::string& updated,
                    const std::vector<std::string>& names,
                    const std::vector<std::vector<std::string>>& records);

// Where two files first differ, for failure messages ("same" when they do not).
std::string FirstDifference(const Bytes& a, const Bytes& b);

// Today's date as a list header stores it.
std::string HeaderDateToday();

} // namespace rx::test
