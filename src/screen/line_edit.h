// EditLine: the one routine through which typed text is read, in a box of
// fixed width on one row, with overwrite and insert modes.
#pragma once

#include <cstdint>

#include "common/types.h"

namespace rx {

// How an input ended.
enum class EditResult : uint8_t {
    Enter = 0,      // Enter or Down
    Up = 1,         // cursor Up
    Terminator = 2, // an extended key of the terminator set
    Esc = 3,
    Continue = 4, // internal: go on reading keys
};

// What F1 does while text is edited: shows help for the current screen. The
// help viewer is installed at start-up; until then F1 does nothing.
using HelpHandler = void (*)();
void InstallHelpHandler(HelpHandler handler);
void CallHelp();

// Edits text in the box at (row, column) of maxLength cells (1 to 40). The
// string is painted over width cells first; valid is the set of characters
// that may be typed; an extended key in terminators ends the input with
// Terminator. lastExtended receives the scan code of the last key (0 for an
// ordinary key). Trailing blanks are dropped from the result; Esc returns the
// text as shown.
void EditLine(const ByteSet& valid, int row, int column, int maxLength, EditResult& result,
              int width, EditText& text, const ByteSet& terminators, uint8_t& lastExtended);

} // namespace rx
