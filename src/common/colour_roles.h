// The colour roles: the logical attributes a screen cell holds (1 to 20), the
// same role wherever it appears. The current colour scheme turns them into
// colours when the screen is refreshed; the data builder writes them into the
// blocks and the help topics.
#pragma once

#include <cstdint>

namespace rx {

enum ColourRole : uint8_t {
    kRoleNormal = 1,        // text on the screen background; cleared areas
    kRoleHighlightBar = 2,  // the line being chosen
    kRoleTitleBar = 3,      // row 0
    kRoleInputArea = 4,     // where the user types
    kRoleFrame = 5,         // frame lines of boxes and forms
    kRoleKeyCap = 6,        // key names in instructions
    kRoleInstruction = 7,   // instruction text
    kRolePrinterBox = 8,    // the printer name box
    kRoleMenuDigit = 9,     // menu choice digits
    kRoleMenuText = 10,     // menu choice text
    kRolePopupChoice = 11,  // pop-up choice highlight
    kRoleCursorCell = 12,   // the editing cursor cell
    kRoleMessageText = 13,  // message pop-up text
    kRoleMessageFrame = 14, // message pop-up frame
    kRoleEmphasis = 15,     // status values, picked fields and their marks
    kRoleWarningText = 16,  // warning and error pop-up text
    kRoleWarningFrame = 17, // warning and error pop-up frame
    kRoleHelpText = 18,     // help text
    kRoleHelpHeading = 19,  // help headings and key names in help
    kRoleLabel = 20,        // status line and field labels
};
inline constexpr int kRoleCount = 20;

} // namespace rx
