// SearchList: the field, the text, the first match and the browse from it.
#include "retrieval/search_list.h"

#include "common/colour_roles.h"
#include "config/help.h"
#include "lists/list_browse.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "platform/file_routines.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/form_input.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"

namespace rx {

namespace {

enum class Step { ListName, Field, Text, Done };

constexpr int kTextRow = 9;
constexpr int kTextColumn = 26;

// F6 in the picker marks every line: the text is then looked for in every
// field. The one field of a list picked with F4 stays that field.
bool EveryFieldPicked(const PickedFields& picked) {
    for (int i = 1; i <= NameMap.count; ++i)
        if (NameMap.entry(i).inputMode != InputMode::Stop) return false;
    return NameMap.count > 1 || (NameMap.count == 1 && picked[0] == 0);
}

// The text form: the chosen field's name (or block 235, every field) on row 9
// and the input area beside it; KeyRec one empty field there.
void ShowTextScreen(const PickedFields& picked, uint16_t field) {
    ClearScreen();
    ShowCatalogueText(26);
    if (field == kEveryField) {
        ShowCatalogueText(235);
    } else {
        const uint16_t firstRow = NameMap.entry(1).row;
        NameMap.entry(1).row = kTextRow;
        ShowPickOrder(NameMap, 1, picked, Rect{kTextRow, 16, kTextRow, 55});
        NameMap.entry(1).row = firstRow;
    }
    PaintArea(kTextRow, kTextColumn, kTextRow, kTextColumn + kValueCapacity - 1, kRoleInputArea);
    ResetFieldList(KeyRec, 1, kValueCapacity);
    FieldEntry& text = KeyRec.entry(1);
    text.row = kTextRow;
    text.column = kTextColumn;
    text.inputMode = InputMode::Stop;
}

// Reads the text until it was changed. False on Esc.
bool ReadSearchText() {
    ByteSet terminators;
    for (uint16_t k : {Scan::F10, Scan::PgUp, Scan::PgDn, Scan::CtrlEnd, Scan::CtrlHome})
        terminators.set(k);
    HelpContext = HelpTopic::SearchText;
    for (;;) {
        FormResult result{};
        bool changed = false;
        uint8_t last = 0;
        EditForm(KeyRec,
                 {.instructions = 27,
                  .confirmPrompt = 103,
                  .terminators = terminators,
                  .typeable = ValueCharacters()},
                 result, changed, last);
        if (result == FormResult::Esc) return false;
        if (changed) return true;
    }
}

// Finds the first record holding the text; record 1 after message 58 when
// none does.
void FindFirst(uint16_t field) {
    ClearScreen();
    HideCursor();
    ShowCatalogueText(45);
    RefreshScreen();
    DataDriveFree();
    CurrentRecord = 1;
    StartRecordCache();
    SearchText.assign(KeyRec.entry(1).value.view());
    SearchField = field;
    UpcaseText(SearchText);
    ClearFieldList(KeyRec);
    bool found = false;
    FindNext(kValueCapacity, SearchText, SearchField, found);
    if (!found) {
        ClearScreen();
        uint16_t key = 0, ext = 0;
        ShowMessageWait(58, key, ext, AllBytes());
        CurrentRecord = 1;
    }
}

} // namespace

void SearchList(Status& status) {
    status = Status::CarryOn;
    SearchActive = true;
    SearchText.clear();
    SearchField = 1;
    PickedFields picked{};
    uint16_t field = 1;
    Step step = Step::ListName;
    while (step != Step::Done) {
        switch (step) {
        case Step::ListName:
            OpenList(kSearchListOptions, status, 26, 19);
            if (status == Status::Cancelled) {
                SearchActive = false;
                return;
            }
            PutHeaderDate(HeaderOffset::Updated);
            step = Step::Field;
            break;
        case Step::Field:
            HelpContext = HelpTopic::SearchField;
            PickFields(NameMap, kSearchListPick, picked, status);
            if (status == Status::Cancelled) {
                step = Step::ListName;
            } else if (EveryFieldPicked(picked)) {
                field = kEveryField;
                step = Step::Text;
            } else if (picked[0] != 0) {
                field = picked[0];
                step = Step::Text;
            } else {
                Bell(); // one field (or every field) must be picked
            }
            break;
        case Step::Text:
            ShowTextScreen(picked, field);
            if (!ReadSearchText()) {
                step = Step::Field;
                break;
            }
            FindFirst(field);
            for (int i = 1; i <= NameMap.count; ++i) NameMap.entry(i).inputMode = InputMode::Stop;
            ClearScreen();
            ShowCatalogueText(26);
            status = Status::CarryOn;
            BrowseRecords(status, SaveRule::WhenChanged);
            if (status != Status::Cancelled) {
                step = Step::Done;
                break;
            }
            // Esc in the browse: back to the text, and nothing that browse
            // stored reaches the file, not even with a later save.
            if (!DiscardListWrites()) {
                ClearFieldList(NameMap);
                SearchActive = false;
                return;
            }
            PutHeaderDate(HeaderOffset::Updated);
            break;
        case Step::Done:
            break;
        }
    }
    CloseList();
    ClearFieldList(NameMap);
    SearchActive = false;
}

} // namespace rx
