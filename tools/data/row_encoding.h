// The row encoding of catalogue blocks and help topics: cells in, the shortest
// sequence of items out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rx::data {

// One screen cell: a CP437 character and a logical attribute (colour role 1..20).
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 1;
    bool operator==(const Cell&) const = default;
};

// Item opcodes: 0 raw cell bytes, 1 one character in several attributes, 2 one
// attribute for several characters, 3 one cell repeated.
enum class RowOpcode : uint8_t { Raw = 0, OneCharacter = 1, OneAttribute = 2, Repeat = 3 };

// Encodes one row so that its items write exactly these cells, in as few bytes
// as possible (ties go to fewer items). Counts stay within 1..255.
std::vector<uint8_t> EncodeRow(std::span<const Cell> cells);

// Decodes items until width cells are written; false when the items run past
// the end of the data or past the last cell. Used to check the encoder.
bool DecodeRow(std::span<const uint8_t> data, std::size_t& pos, std::size_t width,
               std::vector<Cell>& cells);

} // namespace rx::data
