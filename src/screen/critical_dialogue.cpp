// CriticalErrorDialogue and its hook into the critical-error handler.
#include "screen/critical_dialogue.h"

#include <string>

#include "platform/critical_error.h"
#include "platform/home.h"
#include "platform/keys.h"
#include "screen/area_save.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"

namespace rx {

CritErrorLayout CritErrorStyle = CritErrorLayout::ShiftedRight;

namespace {

// Moves both rectangles of a block sideways in the loaded catalogue.
void ShiftColumns(uint8_t n, int by) {
    uint8_t* p = CatalogueBlock(n);
    for (int i : {1, 3, 5, 7}) p[i] = static_cast<uint8_t>(p[i] + by);
}

// The box under block 52 that names the cause of the error (blocks 202 to
// 205) and the drive's folder, which the program writes on its third row
// (shortened at the front when it is too long). Shown while the pop-up is up,
// then the screen beneath comes back.
class CauseLine {
  public:
    explicit CauseLine(int shift) {
        const int drive = CriticalErrorDrive();
        const CriticalCause cause = CriticalErrorCause();
        if (cause == CriticalCause::Unknown || drive < 1) return;
        block_ = static_cast<uint8_t>(201 + static_cast<int>(cause));
        shift_ = shift;
        ShiftColumns(block_, shift_);
        area_.B = BlockClearRect(CatalogueBlock(block_));
        OpenSaveArea(area_);
        SaveArea(area_);
        ShowCatalogueText(block_);
        const Rect text = BlockTextRect(CatalogueBlock(block_));
        const int width = text.c2 - text.c1 - 5;
        std::string folder = DriveDirectory(drive);
        for (char& c : folder) // screen text is CP437: other bytes of the path show as '?'
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                c = '?';
        if (width > 3 && static_cast<int>(folder.size()) > width)
            folder = "..." + folder.substr(folder.size() - static_cast<std::size_t>(width - 3));
        if (width > 0 && text.r1 + 2 <= text.r2) ShowField(width, folder, text.r1 + 2, text.c1 + 3);
        RefreshArea(area_.B);
    }
    ~CauseLine() {
        if (block_ == 0) return;
        RestoreArea(area_);
        RefreshArea(area_.B);
        FreeSaveArea(area_);
        ShiftColumns(block_, -shift_);
    }
    CauseLine(const CauseLine&) = delete;
    CauseLine& operator=(const CauseLine&) = delete;

  private:
    uint8_t block_ = 0;
    int shift_ = 0;
    AreaSave area_;
};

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
    case CritErrorLayout::Stored: {
        const CauseLine cause(0);
        ShowMessageWait(52, key, ext, AllBytes());
        break;
    }
    case CritErrorLayout::PickMode:
        ShowMessageWait(53, key, ext, AllBytes());
        break;
    case CritErrorLayout::ShiftedRight: {
        const CauseLine cause(6);
        ShiftColumns(52, 6);
        ShowMessageWait(52, key, ext, AllBytes());
        ShiftColumns(52, -6);
        break;
    }
    }
    return key != Char::Esc;
}

void UseCriticalErrorDialogue() {
    InstallCriticalErrorHandler(Dialogue);
}

} // namespace rx
