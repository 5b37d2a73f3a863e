// Form input: a field list shown as a screen form and edited field by field,
// with an optional confirmation step that jumps back to a numbered field.
#pragma once

#include <cstdint>

#include "screen/line_edit.h"
#include "storage/field_list.h"

namespace rx {

// How a form ended.
enum class FormResult : uint8_t {
    Completed = 0,  // Enter or Down after the last field, or an empty confirmation
    Terminator = 2, // a key of the terminator set (its scan code in lastExtended)
    Esc = 3,
    KeyRead = 4, // no editable field: one key read in the hidden confirmation step
};

void ShowForm(FieldList& form);
void NextField(const FieldList& form, int& i);
void PreviousField(const FieldList& form, int& i);
void GotoField(const FieldList& form, int& i, int n);

// Whether the form ends with the numbered question that can send the user
// back to a field.
enum class Confirmation : uint8_t { Skipped, Asked };

// Where the form begins: at its first field, (when the question is asked) at
// the question, for a form shown again after its values were refused, or at
// the entry startField, for a form sent back to one value it refused.
enum class FormStart : uint8_t { FirstField, Question, AtField };

// How EditForm edits a form.
struct FormEdit {
    Confirmation confirm = Confirmation::Skipped;
    uint8_t instructions = 0;  // the catalogue block shown while the fields are edited
    uint8_t confirmPrompt = 0; // and the one of the numbered question
    ByteSet terminators{};     // extended keys that end the form with Terminator
    FormStart start = FormStart::FirstField;
    int startField = 0; // the entry FormStart::AtField begins on
    // The characters its fields take: NameCharacters for names,
    // ValueCharacters for values.
    ByteSet typeable = NameCharacters();
};

// Edits the form. changed becomes TRUE once a value differs after editing from
// before (it is never set FALSE here). The cursor begins on startField when
// that field is a stop, else on the first stop.
void EditForm(FieldList& form, const FormEdit& edit, FormResult& result, bool& changed,
              uint8_t& lastExtended);

} // namespace rx
