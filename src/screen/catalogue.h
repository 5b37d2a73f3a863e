// The message catalogue ROSTERIX.TXT: loaded once at start-up, checked, and
// looked up by block number.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/data_layout.h"

namespace rx {

// The first 512 bytes of ROSTERIX.TXT: the offset table of the blocks.
extern std::array<uint8_t, kDataHeaderSize> CatalogueHeader;
// The rest of ROSTERIX.TXT: the encoded blocks the table points into.
extern std::vector<uint8_t> CatalogueText;

// Reads and checks the catalogue on the default drive. On failure writes the
// message to standard output and returns false: the program then ends.
bool LoadCatalogue();

// Address of block n (n taken modulo 256; numbers without a table entry give an
// empty block).
uint8_t* CatalogueBlock(uint8_t n);
// End of the loaded text: no block is read at or beyond it.
const uint8_t* CatalogueEnd();

// The 16-bit wrap-around sum of the first count little-endian words at text.
uint16_t CatalogueWordSum(const uint8_t* text, std::size_t count);

} // namespace rx
