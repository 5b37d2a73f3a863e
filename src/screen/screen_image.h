// The screen image in which every screen is composed, the drawing operations on
// it, and the refresh that copies it to the display through the colour scheme.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/types.h"
#include "platform/memory.h"

namespace rx {

// Where the image lives in conventional memory (set by SetImageSegment).
extern FarPtr ScreenImage;

// Display segment and adapter kind found by GetVideoSegment.
inline constexpr uint16_t kMonochromeSegment = 0xB000;
inline constexpr uint16_t kColourSegment = 0xB800;
extern uint16_t DisplaySegment; // the segment found: one of the two above
bool MonochromeAdapter();

void GetVideoSegment(uint16_t& segment);
void SetImageSegment(uint16_t segment);

// Cell (row, column) of the image: character byte, then logical attribute.
uint8_t* ImageCell(int row, int column);

// Drawing into the image; nothing reaches the display before a refresh.
void ClearScreen();
void BlankArea(int r1, int c1, int r2, int c2);
void PaintArea(int r1, int c1, int r2, int c2, uint8_t attribute);
void FillCells(uint8_t* cell, uint8_t character, uint8_t attribute, int count);

// The characters of text from (row, column) on, then blanks up to width cells;
// attributes unchanged; then RefreshRow(row).
void ShowField(int width, std::string_view text, int row, int column);

// Refresh: image to display.
void RefreshScreen();
void RefreshRow(int row);
void RefreshArea(const Rect& area);
// Copies count cells of the image from source to display cell firstCell,
// translating each logical attribute through the colour scheme.
void CopyCells(const uint8_t* source, int firstCell, int count);

// Colour scheme: 20 physical attributes, byte i for logical attribute i + 1.
void ApplyColourScheme(const uint8_t* scheme);
uint8_t TranslateAttribute(uint8_t logical);

void SetCursorShape(bool insert);

} // namespace rx
