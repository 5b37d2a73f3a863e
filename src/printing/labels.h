// Mailing labels: the choice of fields, the print prompt with its test
// pattern, and the label run itself, one to four labels across, each label a
// block of six printed lines. The second choice of the print menu.
#pragma once

#include "common/types.h"
#include "lists/field_picker.h"

namespace rx {

// status: Cancelled when the user gave up in the list-name dialogue.
void PrintLabels(Status& status);

// The printer output of a label run.
void LabelSetup();       // control sequences 1, 2, 5, 8, 6
void LabelBanner();      // the list name between two rows of stars, then a flush
void LabelTestPattern(); // five rows of 41 stars where the label text goes
void LabelTrailer();     // "END ***" and the sequences that end the run
// One label per record of the open list, across labels to a row, with the
// values of fields (field numbers, ended by 0) on lines lines.
void PrintLabelBody(const PickedFields& fields, int across, int lines);

} // namespace rx
