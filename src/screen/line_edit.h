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

// The characters a field takes. Names, numbers and answers: those of the
// keyboard the record forms were made for, 32 to 122. Values (the record form,
// the search text, the criteria): every printable character of code page 437
// that a list can hold, 20h to 7Eh and 80h to FFh except the field mark C3h.
const ByteSet& NameCharacters();
const ByteSet& ValueCharacters();

// What F1 does while text is edited: shows help for the current screen. The
// help viewer is installed at start-up; until then F1 does nothing.
using HelpHandler = void (*)();
void InstallHelpHandler(HelpHandler handler);
void CallHelp();

// Where and how EditLine edits.
struct LineEdit {
    ByteSet valid{}; // the characters that may be typed
    int row = 0;     // the box's first cell
    int column = 0;
    int maxLength = 1;     // the box's cells, 1 to 40
    int width = 1;         // the cells the string is painted over first
    ByteSet terminators{}; // extended keys that end the input with Terminator
};

// Edits text in the box of edit. lastExtended receives the scan code of the
// last key (0 for an ordinary key). Trailing blanks are dropped from the
// result; Esc returns the text as shown. A field that takes characters beyond
// 7Fh rings the bell at a character it cannot take (Scan::Unstorable, the field
// mark) and says in one line (block 220) that it cannot be stored, until the
// next key.
void EditLine(const LineEdit& edit, EditText& text, EditResult& result, uint8_t& lastExtended);

} // namespace rx
