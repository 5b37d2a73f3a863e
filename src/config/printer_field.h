// The printer field shared by the configuration editor and the list-name
// dialogue: the selected printer's name in a box, and the list of printers
// opened from it with F3.
#pragma once

#include <cstdint>

#include "common/types.h"

namespace rx {

// The printer names are the lines of catalogue block 93, line n naming printer n.
inline constexpr int kMaxPrinters = 100;

// Shows the name of printer printerNumber in box (one row): the box in the
// printer-box attribute, its trailing blanks normal; refreshes the screen.
void ShowPrinterChoice(const Rect& box);

// The printer field: one key, with the cell at the box's start highlighted.
// result: Done for Enter or Down, Status::Up for Up, Cancelled for Esc, CarryOn
// when the printer list was left with Esc (stay in the field); after F3 and
// F10 in the list, Done. Any other key, F1 after help included, leaves result
// as it came in. lastKey: the extended code of the key. A printer accepted in
// the list takes effect at once: its definition is read from the settings.
void EditPrinterField(Status& result, uint16_t& lastKey, const Rect& box);

// The printer list in box: Up and Down step through the printers, wrapping
// round, until F10 (result Done) or Esc (result Cancelled, number restored).
void PickPrinter(uint16_t& number, Status& result, const Rect& box);

} // namespace rx
