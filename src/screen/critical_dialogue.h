// The critical-error dialogue: the pop-up shown when a disk or the printer is not
// ready, offering retry or give-up.
#pragma once

#include <cstdint>

namespace rx {

// Layout of the dialogue: 0 block 52 as stored, 1 block 52 six columns further
// right (the usual case), 2 block 53 (while the pick-mode directory is up).
extern uint8_t CritErrorStyle;

// TRUE = retry, FALSE = give up (Esc).
bool CriticalErrorDialogue();

// Makes the dialogue the one the critical-error handler shows; called once the
// catalogue is loaded.
void UseCriticalErrorDialogue();

} // namespace rx
