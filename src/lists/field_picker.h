// The field picker: a highlight bar over the numbered field names of a list,
// F4 to pick a line, F7 to unpick it, F6 to pick every line, and in word mode
// a digit to say which word of the field is meant. ShowPickOrder lists the
// picks in the order they were made.
#pragma once

#include <array>
#include <cstdint>

#include "common/types.h"
#include "storage/field_list.h"

namespace rx {

// Lines picked, 1-based positions in the list, in picking order; the entries
// after the last pick are 0, and the eleventh is always 0 (a terminator).
inline constexpr int kPickedSize = 11;
using PickedFields = std::array<uint16_t, kPickedSize>;

// Which word of a picked line is meant, indexed by line 1 to 11 (index 0 is
// unused): 0 the whole field, n > 0 the n-th word from the left, n < 0 the
// |n|-th word from the right. Every PickFields call sets lines 1 to 11 to 1;
// in word mode the user changes them; the sort and the selection read them.
extern std::array<int8_t, kPickedSize + 1> WordSelector;

// How a caller sets up the picker; each caller defines its own as a constant.
struct PickOptions {
    uint8_t blockA = 103; // the two texts of the picker's screen
    uint8_t blockB = 103;
    bool allowAll = false;    // F6 picks every line
    bool showOrder = false;   // the picks are listed in order beside the names
    uint16_t maxPicks = 10;   // F4 is refused when this many picks exist
    bool showMax = false;     // the digit maxPicks is shown at row 23, column 36
    bool wordMode = false;    // F4/F7 set the sign of WordSelector, digits its size
    bool allowRepeat = false; // a line may be picked more than once
    uint8_t markOff = ' ';    // shown beside an unpicked line
    uint8_t markOn = 0x1B;    // and beside a picked one
};

// Where the picker shows the names, and the order column of ShowPickOrder.
inline constexpr Rect kPickBox{6, 18, 15, 29};
inline constexpr Rect kPickOrderRect{6, 50, 15, 61};

// Lets the user pick lines of list. The input mode of each entry becomes the
// picked flag (Stop picked, Skipped not; in word mode they are left Skipped).
// status: CarryOn after F10, Cancelled after Esc.
void PickFields(FieldList& list, const PickOptions& options, PickedFields& picked, Status& status);

// Clears the order column (rows rect.r1 to rect.r2 - 1, columns rect.c1 - 3 to
// rect.c2), numbers count lines at column rect.c1 - 3 from the row of list's
// first entry down, and shows the names of picked[1..count] in that order at
// column rect.c1.
void ShowPickOrder(const FieldList& list, int count, const PickedFields& picked, const Rect& rect);

} // namespace rx
