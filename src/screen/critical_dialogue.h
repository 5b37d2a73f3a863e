// The critical-error dialogue: the pop-up shown when a disk or the printer is not
// ready, offering retry or give-up.
#pragma once

#include <cstdint>

namespace rx {

// Layouts of the dialogue.
enum class CritErrorLayout : uint8_t {
    Stored = 0,       // block 52 as stored (while the directory is viewed)
    ShiftedRight = 1, // block 52 six columns further right: the usual case
    PickMode = 2,     // block 53, while the pick-mode directory is up
};
// The layout the dialogue shows next.
extern CritErrorLayout CritErrorStyle;

// TRUE = retry, FALSE = give up (Esc).
bool CriticalErrorDialogue();

// Makes the dialogue the one the critical-error handler shows; called once the
// catalogue is loaded.
void UseCriticalErrorDialogue();

} // namespace rx
