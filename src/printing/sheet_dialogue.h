// The label run of the printer "PDF label sheets": the sheet screen (the
// sheet, the start position, the filling and the printer's offset), the
// alignment page, the preview of the sheets, and the PDF of the run. The
// choice is kept in a settings file of its own in the home.
#pragma once

#include <string>

#include "common/types.h"
#include "lists/field_picker.h"
#include "printing/label_sheets.h"

namespace rx {

// The printer of the shipped table that lays labels out on sheets.
inline constexpr int kLabelSheetPrinter = 6;

// The settings file of the sheet screen, in the home.
inline constexpr const char* kSheetSettingsName = "label-sheet.conf";

// The choice the sheet screen starts from: the sheet of $ROSTERIX_LABEL_SHEET
// when it names one, else the one kept in the settings file, else the first;
// the start position, filling and offsets as kept. A damaged or missing file
// gives the defaults.
SheetChoice RememberedSheetChoice();
// Keeps the choice in the settings file, replaced whole or not at all.
bool KeepSheetChoice(const SheetChoice& choice);

// The sheet screen and what follows it, for the fields picked (lines of them).
// status: Cancelled when Esc goes back to the choice of fields, Done once the
// PDF is written.
void LabelSheetDialogue(const PickedFields& fields, int lines, Status& status);

} // namespace rx
