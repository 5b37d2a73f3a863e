// Help topic sources (data/help/*.txt) and the ROSTERIX.HLP they build.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/data_layout.h"
#include "data/layout.h"
#include "data/row_encoding.h"
#include "data/source_text.h"

namespace rx::data {

inline constexpr int kHelpLastWindowRow = 22; // rows 23 and 24 belong to the background

struct Topic {
    int number = -1;
    std::string name;
    Rectangle page;                       // first row and column equal the window's
    Rectangle window;                     // within rows 0-22, columns 0-79, no taller than the page
    std::vector<std::vector<Cell>> lines; // page.rows() lines of window.columns() cells
    std::string file;
    int line = 0;
};

void ReadHelpSources(const std::filesystem::path& dir, Diagnostics& diag,
                     std::map<int, Topic>& topics);

// The encoded topic: page rectangle, window rectangle, lines.
std::vector<uint8_t> EncodeTopic(const Topic& topic);

// Lays out ROSTERIX.HLP; topics without a source have zero length. Reports a
// topic over 4096 bytes, or a file too large for 16-bit offsets.
bool BuildHelpFile(const std::map<int, Topic>& topics, Diagnostics& diag,
                   std::vector<uint8_t>& out);

} // namespace rx::data
