// CriticalErrorDialogue and its hook into the critical-error handler.
#include "screen/critical_dialogue.h"

#include "platform/critical_error.h"
#include "platform/keys.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"

namespace rx {

CritErrorLayout CritErrorStyle = CritErrorLayout::ShiftedRight;

namespace {

// Moves both rectangles of a block sideways in the loaded catalogue.
void ShiftColumns(uint8_t n, int by) {
    uint8_t* p = CatalogueBlock(n);
    for (int i : {1, 3, 5, 7}) p[i] = static_cast<uint8_t>(p[i] + by);
}

// A give-up during a block transfer would retry it for ever: block 105 then
// asks whether to abandon the operation (Esc again), leaving the file on disk
// as it was, or to try again (any other key).
CriticalAnswer Dialogue() {
    if (CriticalErrorDialogue()) return CriticalAnswer::Retry;
    if (CriticalGuardedFlag == 0) return CriticalAnswer::GiveUp;
    uint16_t key = 0, ext = 0;
    ShowMessageWait(105, key, ext, AllBytes());
    return key == Char::Esc ? CriticalAnswer::Abandon : CriticalAnswer::Retry;
}

} // namespace

bool CriticalErrorDialogue() {
    uint16_t key = 0, ext = 0;
    switch (CritErrorStyle) {
    case CritErrorLayout::Stored:
        ShowMessageWait(52, key, ext, AllBytes());
        break;
    case CritErrorLayout::PickMode:
        ShowMessageWait(53, key, ext, AllBytes());
        break;
    case CritErrorLayout::ShiftedRight:
        ShiftColumns(52, 6);
        ShowMessageWait(52, key, ext, AllBytes());
        ShiftColumns(52, -6);
        break;
    }
    return key != Char::Esc;
}

void UseCriticalErrorDialogue() {
    InstallCriticalErrorHandler(Dialogue);
}

} // namespace rx
