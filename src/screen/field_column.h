// A column of numbered fields centred in a box: the layout of the record form,
// of the field-name forms and of the field picker.
#pragma once

#include "common/types.h"
#include "storage/field_list.h"

namespace rx {

// Writes "1." to "n." (n up to 10) one per row from row, the digits at column.
void NumberFieldLines(int row, int column, int n);
// The first row of n lines centred in box's rows.
int CentredFirstRow(const Rect& box, int n);
// Entry i of list stands at (row + i - 1, column).
void SetFieldPositions(int row, int column, FieldList& list);
// Numbers list's entries at box's first column and shows them four columns to
// the right of it, centred in box's rows.
void ShowFieldColumn(const Rect& box, FieldList& list);

} // namespace rx
