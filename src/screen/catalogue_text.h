// Display of catalogue text blocks: decoding the encoded rows into the screen
// image, clearing a block's area and the pop-up message.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/data_layout.h"
#include "common/types.h"

namespace rx {

// Read position in encoded text; decoding never reads at or past end.
struct TextCursor {
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
};

// The rectangles stored at the start of a block (or help topic).
Rect BlockClearRect(const uint8_t* block);
Rect BlockTextRect(const uint8_t* block);

// Decodes one encoded row into the image from (row, c1) on, until the output
// has passed c2; ptr then points at the next row. Cells outside the image are
// not written. Returns false when the text ran out before the row ended.
bool DecodeTextLine(int row, int c1, int c2, TextCursor& ptr);
// Moves ptr past one encoded row of the given width without drawing it.
bool SkipTextLine(int c1, int c2, TextCursor& ptr);

void ShowCatalogueText(uint8_t n);
void ClearBlockArea(uint8_t n);

// Shows block n over the screen, waits for a key whose extended code is in keys
// (or Esc), and restores the screen.
void ShowMessageWait(uint8_t n, uint16_t& key, uint16_t& ext, const ByteSet& keys);
// ShowMessageWait(n, ..., AllBytes()) with number (0 to 999) written over the
// three cells of block n's text from (row, column), right-aligned; the cells
// keep their attributes.
void ShowMessageWithNumber(uint8_t n, int number, int row, int column, uint16_t& key,
                           uint16_t& ext);

// Text the program writes over a message's cells from (row, column); the
// cells keep their attributes.
struct PlacedText {
    std::string text;
    int row = 0, column = 0;
};
// ShowMessageWait(n, ..., AllBytes()) with each text written over the block.
void ShowMessageWithTexts(uint8_t n, std::span<const PlacedText> texts, uint16_t& key,
                          uint16_t& ext);
// A number of 0 to 999 in three cells, right-aligned.
std::string NumberCells(int number);

} // namespace rx
