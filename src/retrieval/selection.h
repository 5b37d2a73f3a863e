// Selecting records into a new list (utilities choice 1): the two list names,
// the fields to test, the word of each, and the criteria form in which each
// line gets an operator, a value and the connective to the next line.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "retrieval/extract_list.h"
#include "storage/field_list.h"

namespace rx {

// The whole selection: names the source and the new list, takes up to three
// criteria and extracts the records that satisfy them. Esc goes back one step
// at a time, out to the utilities menu. status: Finished once the extraction
// ran (whatever its result), Cancelled after Esc in the list-name dialogue.
void SelectAndExtract(Status& status);

// The criteria form over values (one entry per line, the value column at 27):
// only the current line's value is edited; Enter or Down goes to the next line,
// Up to the one before; F3 picks the line's operator, F4 the connective to the
// next line (not on the last); F10 accepts (status Finished), Esc gives up
// (status Cancelled).
void EditCriteria(FieldList& values, CriteriaOperators& op, CriteriaConnectives& conn,
                  Status& status);

// The operator pop-up (block 75) for the line on row, operator cells from
// column on, and the connective pop-up (block 76), connective cells from
// column on. The highlighted choice is echoed onto the line. status:
// CarryOn when a choice was taken (F10), Cancelled after Esc.
void PickOperator(CompareOp& op, int row, int column, Status& status);
void PickConnective(Connective& conn, int row, int column, Status& status);

// Write the text of an operator ("= ", "< ", ...) at columns 21-22, or of a
// connective ("AND", "OR ", "XOR") at columns 70-72, on row 8 + line.
void ShowOperator(CompareOp op, int line);
void ShowConnective(Connective conn, int line);

// Makes line the only editable entry of values and paints the name area of
// every line (columns value column - 21 to value column - 9) with the bar
// attribute for line and the normal one for the others.
void HighlightCriterion(int line, FieldList& values);

} // namespace rx
