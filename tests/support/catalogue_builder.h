// Hand-made catalogue files for tests. The word sum is balanced with two spare
// bytes at the end of the text, so a crafted catalogue loads like the shipped one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rx::test {

struct CraftedBlock {
    int8_t clear[4];
    int8_t text[4];
    std::vector<uint8_t> rows; // encoded rows
};

// A catalogue whose blocks are those given (others empty). When balance is
// false the sum is left as it falls.
// minTextLength pads the summed text (S bytes) to at least that length.
std::vector<uint8_t> CraftCatalogue(const std::map<int, CraftedBlock>& blocks, bool balance = true,
                                    std::size_t minTextLength = 0);

// One row of text in one attribute, as an opcode-2 item.
std::vector<uint8_t> TextRow(const char* text, uint8_t attribute);

} // namespace rx::test

namespace rx::test {

// A help topic: page and window rectangles, then one line per text, each an
// opcode-2 item in attribute 18 padded to the window's width.
std::vector<uint8_t> CraftTopic(int8_t firstRow, int8_t firstColumn, int8_t lastColumn,
                                const std::vector<std::string>& lines, int8_t windowLastRow);
// A help file holding the given topics (others empty).
std::vector<uint8_t> CraftHelp(const std::map<int, std::vector<uint8_t>>& topics);

} // namespace rx::test
