// The layout of the catalogue ROSTERIX.TXT, the help file ROSTERIX.HLP and the
// settings file ROSTERIX.SYS, as the data builder writes them and the program
// reads them.
#pragma once

#include <cstddef>

namespace rx {

// Each file begins with a header of one 512-byte record; the text of the
// blocks (help topics) follows it.
inline constexpr int kDataHeaderSize = 512;
// The header's word at OffsetTableEntry(n): where block (topic) n begins in
// the text. In the help file the entry after it is where the topic ends.
constexpr std::size_t OffsetTableEntry(std::size_t n) {
    return 6 + 2 * n;
}
// The catalogue header's word at 2: the length of the text less 9.
inline constexpr int kCatalogueLengthAt = 2;

inline constexpr int kCatalogueBlocks = 253; // blocks 0 to 252 have table entries
inline constexpr int kHelpTopics = 252;      // topics 0 to 251 have offsets in the header
inline constexpr int kHelpMaxLines = 100;    // lines a topic may have
inline constexpr int kHelpMaxBytes = 4096;   // the transfer buffer, rectangles included

// A block (or help topic) begins with its clear rectangle and its text
// rectangle, 4 bytes each (first row, first column, last row, last column);
// its encoded rows follow.
inline constexpr int kBlockTextRectAt = 4;
inline constexpr int kBlockRowsAt = 8;

// ROSTERIX.SYS: the configuration block, then the table of printers; printer n
// begins at kPrinterTableStart + kPrinterRecordSize * (n - 1), the first on the
// block's last byte. A printer record holds kPrinterSequences control
// sequences of kSequenceBytes bytes each.
inline constexpr int kConfigRecordSize = 208;
inline constexpr int kPrinterRecordSize = 74;
inline constexpr int kPrinterTableStart = 207;
inline constexpr int kPrinterSequences = 9;
inline constexpr int kSequenceBytes = 7;
// The configuration block holds kColourSchemes colour schemes from byte 7, each
// one attribute byte for every colour role.
inline constexpr int kColourSchemes = 10;
inline constexpr int kSchemeBytes = 20;

} // namespace rx
