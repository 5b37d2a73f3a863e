// ShowForm, NextField, PreviousField, GotoField and EditForm.
#include "screen/form_input.h"

#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/screen_image.h"

namespace rx {

namespace {

// Runs a screen form over a field list: it shows the values, edits one entry at a time through
// EditLine and, when asked, puts a numbered question that can send the user back. The index i
// carries the state between the steps: 1 to count is an entry, count + 1 means past the last one.
// NextField, PreviousField and GotoField move i by each entry's inputMode, and EditForm keeps
// going for as long as i lands on an entry. Edits go straight into the list's values, so Esc ends
// the form without undoing them.
const ByteSet kDigits = ByteRange('0', '9');

// The answer as an integer from -32767 to 32767, or false.
bool AnswerNumber(const EditText& text, int& n) {
    // Blanks before and after the digits do not count: the cursor may have
    // been moved right before the number was typed.
    uint8_t first = 0, end = text.len;
    while (first < end && text.ch[first] == ' ') ++first;
    while (end > first && text.ch[end - 1] == ' ') --end;
    // A blank answer is not a number, so EditForm can tell plain Enter from a typed 0.
    if (first == end) return false;
    int value = 0;
    for (uint8_t i = first; i < end; ++i) {
        uint8_t c = text.ch[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value never exceeds 327679 and the int cannot overflow
        // however many digits follow.
        if (value > 32767) return false;
    }
    n = value;
    return true;
}

FormResult FromEdit(EditResult r) {
    switch (r) {
    case EditResult::Terminator:
        return FormResult::Terminator;
    case EditResult::Esc:
        return FormResult::Esc;
    // Enter and Up both count as Completed; EditForm tells them apart by the EditResult itself.
    default:
        return FormResult::Completed;
    }
}

} // namespace

void ShowForm(FieldList& form) {
    for (int i = 1; i <= form.count && i <= kMaxFields; ++i) {
        const FieldEntry& e = form.entry(i);
        ShowField(e.capacity, e.value.view(), e.row, e.column);
    }
}

// Steps forward before testing, so i = 0 finds the first Stop. BackwardStop entries are passed
// over; with no Stop left, i becomes count + 1.
void NextField(const FieldList& form, int& i) {
    do ++i;
    while (i <= form.count && form.entry(i).inputMode != InputMode::Stop);
}

// Going back also halts on BackwardStop entries. With nothing before i, it falls to the first
// Stop, so Up on the first field stays there.
void PreviousField(const FieldList& form, int& i) {
    do --i;
    while (i > 0 && form.entry(i).inputMode == InputMode::Skipped);
    if (i <= 0) {
        i = 0;
        NextField(form, i);
    }
}

// Counts entries other than BackwardStop, Skipped ones included. With modes Stop, BackwardStop,
// Stop, n = 2 gives i = 3. For n = 0 or a number too large the count never reaches zero, and i
// ends at count + 1.
void GotoField(const FieldList& form, int& i, int n) {
    i = 0;
    do {
        ++i;
        if (i <= form.count && form.entry(i).inputMode != InputMode::BackwardStop) --n;
    } while (i <= form.count && n != 0);
    if (i <= form.count && form.entry(i).inputMode == InputMode::Skipped) NextField(form, i);
}

namespace {

// The entry the cursor begins on (count + 1: the question).
int FirstEntry(const FieldList& form, const FormEdit& edit) {
    int i = 0;
    NextField(form, i);
    if (edit.startField >= 1 && edit.startField <= form.count &&
        form.entry(edit.startField).inputMode == InputMode::Stop)
        i = edit.startField;
    // Starting at count + 1 passes over the field loop and goes straight to the question.
    if (edit.start == FormStart::Question && edit.confirm == Confirmation::Asked)
        i = form.count + 1;
    // Unlike the test above, this accepts a BackwardStop entry too.
    if (edit.start == FormStart::AtField && edit.startField >= 1 && edit.startField <= form.count &&
        form.entry(edit.startField).inputMode != InputMode::Skipped)
        i = edit.startField;
    return i;
}

} // namespace

void EditForm(FieldList& form, const FormEdit& edit, FormResult& result, bool& changed,
              uint8_t& lastExtended) {
    ShowForm(form);
    int i = FirstEntry(form, edit);
    // Stands only while no EditLine call has replaced it.
    result = FormResult::KeyRead;
    // The last EditLine result, which the confirmation step may keep.
    EditResult lastEdit = EditResult::Continue;

    for (;;) {
        ShowCatalogueText(edit.instructions);
        while (i >= 1 && i <= form.count) {
            FieldEntry& e = form.entry(i);
            // A copy, because EditLine changes e.value in place.
            const std::string before(e.value.view());
            EditLine({.valid = edit.typeable,
                      .row = e.row,
                      .column = e.column,
                      .maxLength = e.capacity,
                      .width = e.capacity,
                      .terminators = edit.terminators},
                     e.value, lastEdit, lastExtended);
            if (e.value.view() != before) changed = true;
            result = FromEdit(lastEdit);
            if (lastEdit == EditResult::Terminator) break;
            if (lastEdit == EditResult::Esc) {
                ClearBlockArea(edit.instructions);
                result = FormResult::Esc;
                return;
            }
            if (lastEdit == EditResult::Up)
                PreviousField(form, i);
            else
                NextField(form, i);
        }
        ClearBlockArea(edit.instructions);
        // A terminator key ends the form at once: the confirmation step would
        // otherwise swallow it (F10 means "finish now").
        if (result == FormResult::Terminator) return;

        if (edit.confirm == Confirmation::Asked) {
            ShowCatalogueText(edit.confirmPrompt);
            FieldEntry& answer = form.entry(kCommandBox);
            answer.value.clear();
            // An answer box on row 25 or beyond is not edited: one key is read instead, and the
            // answer stays empty.
            if (answer.row >= 25) {
                HideCursor();
                uint16_t ch = 0, ext = 0;
                do GetKey(ch, ext);
                while (ext == Scan::Unstorable);
                lastExtended = static_cast<uint8_t>(ext);
                if (ch == Char::Esc) {
                    result = FormResult::Esc;
                    lastEdit = EditResult::Esc;
                }
            } else {
                EditLine({.valid = kDigits,
                          .row = answer.row,
                          .column = answer.column,
                          .maxLength = 2,
                          .width = answer.capacity,
                          .terminators = edit.terminators},
                         answer.value, lastEdit, lastExtended);
                result = FromEdit(lastEdit);
            }
            ClearBlockArea(edit.confirmPrompt);
            int n = 0;
            // A number wins over the key that ended the answer; only without one does Up step back
            // from the question, and any other key ends the form.
            if (AnswerNumber(answer.value, n))
                GotoField(form, i, n);
            else if (lastEdit == EditResult::Up)
                PreviousField(form, i);
            else
                return;
        }
        // With three Stop fields, answer 5 leaves i = 4 and ends the form, while answer 2 returns
        // to the second field.
        if (!(i >= 1 && i <= form.count) || result == FormResult::Terminator) return;
    }
}

} // namespace rx
