// Catalogue block sources (data/catalogue/*.txt) and the ROSTERIX.TXT they
// build.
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

inline constexpr int kNullBlock = 103;        // emptied by the program at load time
inline constexpr int kPrinterNamesBlock = 93; // generated from settings.txt

struct Block {
    int number = -1;
    std::string name;
    Rectangle clear;
    Rectangle text;
    std::vector<std::vector<Cell>> rows; // text.rows() rows of text.columns() cells
    std::string file;                    // where it was defined, for messages
    int line = 0;
};

// Reads every block defined in the .txt files of dir into blocks (keyed by
// number); every fault is reported to diag.
void ReadCatalogueSources(const std::filesystem::path& dir, Diagnostics& diag,
                          std::map<int, Block>& blocks);

// The empty null block, for a catalogue whose sources do not define it.
Block NullBlock();

struct BuiltCatalogue {
    std::vector<uint8_t> file;  // the whole of ROSTERIX.TXT
    uint16_t wordSum = 0;       // sum of the first S div 2 words of the text area
    std::size_t textLength = 0; // S
};

// Lays out ROSTERIX.TXT. Numbers without a block share one empty block; block
// 103 always has its own. Fails (reporting to diag) when the text area is too
// large for its 16-bit offsets.
bool BuildCatalogue(const std::map<int, Block>& blocks, Diagnostics& diag, BuiltCatalogue& out);

} // namespace rx::data
