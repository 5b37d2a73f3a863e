// EditRecords: the record form in append mode and in browse mode.
#include "entry/record_entry.h"

#include <array>

#include "common/colour_roles.h"
#include "config/help.h"
#include "entry/record_form.h"
#include "entry/record_table.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "platform/file_routines.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/form_input.h"
#include "screen/screen_image.h"
#include "screen/working_screen.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"
#include "storage/record_transfer.h"

namespace rx {

namespace {

ByteSet Keys(std::initializer_list<uint16_t> scans) {
    ByteSet s;
    for (uint16_t k : scans) s.set(k);
    return s;
}

// The state of one run of the form.
struct Run {
    bool appendMode = false;
    bool alwaysSave = false;
    bool allProtected = false;
    bool anyDeleted = false;
    int displayNumber = 0;
    int cursorField = 0; // the field the cursor begins on when the record shows
    std::array<bool, kMaxRecords + 2> deleted{};

    bool marked(int k) const { return k >= 1 && k <= kMaxRecords && deleted[k]; }

    void nextRecord() {
        ++displayNumber;
        do ++CurrentRecord;
        while (CurrentRecord <= ListHeader.RecordCount() && marked(CurrentRecord));
    }
    void previousRecord() {
        do --CurrentRecord;
        while (CurrentRecord > 0 && marked(CurrentRecord));
        --displayNumber;
    }
    int unmarkedCount() const {
        int n = 0;
        for (int k = 1; k <= ListHeader.RecordCount(); ++k) n += marked(k) ? 0 : 1;
        return n;
    }
    // The number shown for record k: the records up to it not marked.
    int numberOf(int k) const {
        int n = 0;
        for (int i = 1; i <= k; ++i) n += marked(i) ? 0 : 1;
        return n;
    }
    // After a search of every field the cursor begins on the field that matched.
    void cursorOnMatch() {
        cursorField = SearchActive && SearchField == kEveryField ? SearchMatchField : 0;
    }
};

void ShowStatus(const Run& run) {
    ShowStatusLine(kStatusListName | kStatusRoomLeft);
    PutNumber3(24, 76, run.displayNumber < 0 ? 0 : run.displayNumber, kRoleEmphasis);
    RefreshRow(24);
}

// Esc on the form. Returns true when the form is to be left (status Cancelled);
// false when the user goes back to the form.
bool ConfirmAbandon(Run& run) {
    if (ListChanged == 0) return true;
    uint16_t key = 0, ext = 0;
    ShowMessageWait(54, key, ext, AllBytes());
    if (key != Char::Esc) return false;
    run.anyDeleted = false;
    ListChanged = 0;
    ReadListHeader();
    return true;
}

void DeleteRecord(Run& run) {
    uint16_t key = 0, ext = 0;
    ShowMessageWait(46, key, ext, AllBytes());
    // The F10 a hang-up sends keeps the record: only the user confirms a deletion.
    if (ext != Scan::F10 || HangUpCame()) return;
    if (run.unmarkedCount() > 1) {
        run.deleted[CurrentRecord] = true;
        run.anyDeleted = true;
        ListChanged = 1;
        --run.displayNumber;
    } else {
        Bell(); // the last record of a list cannot be deleted
    }
}

// Closes up the list after deletions: the unmarked records move down in order.
void CloseUp(Run& run, FieldList& record) {
    ShowWorkingScreen();
    int n = 0;
    const int count = ListHeader.RecordCount();
    for (int i = 1; i <= count; ++i) {
        CurrentRecord = static_cast<uint16_t>(i);
        ReadRecord(record);
        if (!run.marked(i)) {
            ++n;
            CurrentRecord = static_cast<uint16_t>(n);
            WriteRecord(record);
        }
    }
    CutListTo(n);
    for (int k = n + 1; k <= kMaxRecords; ++k) ReleaseRecord(k);
}

enum class EndAnswer { GoOn, Leave, Abandon };

// Message 35 or 34 at an end of the list: F10 leaves, Esc goes through
// ConfirmAbandon, the page key back into the list goes on.
EndAnswer AtEndOfList(Run& run, uint8_t block, uint16_t backKey) {
    HideCursor();
    uint16_t key = 0, ext = 0;
    ShowMessageWait(block, key, ext, Keys({Scan::F10, backKey}));
    if (ext == Scan::F10) return EndAnswer::Leave;
    if (key == Char::Esc && ConfirmAbandon(run)) return EndAnswer::Abandon;
    return EndAnswer::GoOn;
}

Status FromForm(FormResult r) {
    switch (r) {
    case FormResult::Completed:
        return Status::Done;
    case FormResult::Terminator:
        return Status::Finished;
    case FormResult::Esc:
        return Status::Cancelled;
    case FormResult::KeyRead:
        break;
    }
    return Status::CarryOn;
}

// The form's fields take the input modes of the list's names; the command box
// sits in the form when appending, on the bottom row when browsing.
void SetUpForm(Run& run) {
    HelpContext = HelpTopic::RecordForm;
    run.displayNumber = CurrentRecord;
    run.allProtected = true;
    for (int i = 1; i <= NameMap.count; ++i)
        if (NameMap.entry(i).inputMode != InputMode::Skipped) run.allProtected = false;
    ResetFieldList(WorkRec, NameMap.count, kValueCapacity);
    for (int i = 1; i <= NameMap.count; ++i)
        WorkRec.entry(i).inputMode = NameMap.entry(i).inputMode;
    FieldEntry& commandBox = WorkRec.entry(kCommandBox);
    if (!run.appendMode) {
        ShowCatalogueText(38);
        commandBox.row = 25;
        commandBox.column = 1;
        const int room = kMaxRecords - ListHeader.RecordCount();
        if (DataDriveFreeCount > room) DataDriveFreeCount = static_cast<uint16_t>(room);
    } else {
        commandBox.row = 21;
        commandBox.column = 55;
    }
    if (SearchActive) ShowCatalogueText(57);
    ShowRecordForm(kRecordFormBox, WorkRec);
    ShowCatalogueText(11);
    RefreshScreen();
}

// The record the form shows next: empty values when appending, the current
// record when browsing. Returns whether the record counts as changed already.
bool LoadRecordToShow(Run& run) {
    if (run.appendMode) {
        run.displayNumber = CurrentRecord;
        for (int i = 1; i <= WorkRec.count; ++i) WorkRec.entry(i).value.clear();
    } else {
        ReadRecord(WorkRec);
    }
    return run.alwaysSave;
}

// One pass of the form over WorkRec; last receives the key that ended it.
Status EditShownRecord(const Run& run, bool& changed, uint8_t& last, FormStart start) {
    static const ByteSet appendKeys = Keys({Scan::F9, Scan::F10});
    static const ByteSet browseKeys = Keys({Scan::F5, Scan::F8, Scan::F9, Scan::F10, Scan::PgUp,
                                            Scan::PgDn, Scan::CtrlEnd, Scan::CtrlHome});
    FormResult result{};
    if (run.allProtected)
        EditForm(WorkRec,
                 {.confirm = Confirmation::Asked,
                  .instructions = 103,
                  .confirmPrompt = 103,
                  .terminators = AllBytes(),
                  .typeable = ValueCharacters()},
                 result, changed, last);
    else if (run.appendMode)
        EditForm(WorkRec,
                 {.confirm = Confirmation::Asked,
                  .instructions = 5,
                  .confirmPrompt = 6,
                  .terminators = appendKeys,
                  .start = start,
                  .typeable = ValueCharacters()},
                 result, changed, last);
    else
        EditForm(WorkRec,
                 {.instructions = 103,
                  .confirmPrompt = 103,
                  .terminators = browseKeys,
                  .startField = run.cursorField,
                  .typeable = ValueCharacters()},
                 result, changed, last);
    if (run.allProtected && last == Scan::F1) ShowHelp();
    return FromForm(result);
}

// Esc on the form: true when the run ends.
bool LeaveOnEsc(Run& run) {
    if (run.allProtected && !run.anyDeleted) return true;
    return ConfirmAbandon(run);
}

// A record that would not fit in its block is not stored: message 106, with
// the number of characters to take out at (12, 37).
bool RefuseTooLong() {
    const int excess = RecordFieldBytes(WorkRec) - kRecordFieldRoom;
    if (excess <= 0) return false;
    uint16_t key = 0, ext = 0;
    HideCursor();
    ShowMessageWithNumber(106, excess, 12, 37, key, ext);
    return true;
}

bool RecordIsEmpty(const FieldList& record) {
    for (int i = 1; i <= record.count; ++i)
        if (record.entry(i).value.len != 0) return false;
    return true;
}

// The record just written joins the list as its last record.
void AppendToList() {
    --DataDriveFreeCount;
    AppendRecordSlot();
    ++CurrentRecord;
}

// F8: the next unmarked record that matches the search, or message 87. With no
// further match the record shown stays, with its number: where the scan stops
// may be a deleted record.
void FindNextMatch(Run& run) {
    if (!SearchActive) return;
    const uint16_t shown = CurrentRecord;
    const int shownNumber = run.displayNumber;
    bool found = false;
    do {
        run.nextRecord();
        FindNext(kValueCapacity, SearchText, SearchField, found);
    } while (found && run.marked(CurrentRecord));
    if (!found) {
        uint16_t key = 0, ext = 0;
        ShowMessageWait(87, key, ext, AllBytes());
        CurrentRecord = shown;
        run.displayNumber = shownNumber;
        return;
    }
    run.displayNumber = run.numberOf(CurrentRecord);
    run.cursorOnMatch();
}

// F9: the table of the list; Enter there shows the record chosen.
void ShowTable(Run& run) {
    uint16_t chosen = CurrentRecord;
    if (ShowRecordTable(CurrentRecord, run.deleted, chosen) != TableChoice::Chosen) return;
    CurrentRecord = chosen;
    run.displayNumber = run.numberOf(chosen);
}

// The key that ended the form in browse mode moves to another record. Returns
// true for F10, which leaves.
bool FollowBrowseKey(Run& run, uint8_t last, Status& status) {
    switch (last) {
    case Scan::F5:
        DeleteRecord(run);
        status = Status::CarryOn;
        run.nextRecord();
        break;
    case Scan::F8:
        FindNextMatch(run);
        status = Status::CarryOn;
        break;
    case Scan::F9:
        ShowTable(run);
        status = Status::CarryOn;
        break;
    case Scan::F10:
        return true;
    case Scan::Up:
    case Scan::PgUp:
        run.previousRecord();
        status = Status::CarryOn;
        break;
    case Scan::Down:
    case Scan::PgDn:
        run.nextRecord();
        break;
    case Scan::CtrlEnd: {
        CurrentRecord = static_cast<uint16_t>(ListHeader.RecordCount() + 1);
        int markedBefore = 0;
        for (int k = 1; k < CurrentRecord; ++k) markedBefore += run.marked(k) ? 1 : 0;
        run.displayNumber = CurrentRecord - markedBefore;
        run.previousRecord();
        break;
    }
    case Scan::CtrlHome:
        CurrentRecord = 0;
        run.displayNumber = 0;
        run.nextRecord();
        break;
    default:
        status = Status::CarryOn;
        break;
    }
    return false;
}

// A move before the first record or past the last one: message 35 or 34.
// Returns true when the run ends.
bool PastAnEnd(Run& run, Status& status) {
    EndAnswer end = EndAnswer::GoOn;
    if (CurrentRecord == 0) {
        run.nextRecord();
        end = AtEndOfList(run, 35, Scan::PgDn);
    } else if (!run.appendMode && CurrentRecord > ListHeader.RecordCount()) {
        run.previousRecord();
        ShowStatus(run);
        end = AtEndOfList(run, 34, Scan::PgUp);
    }
    if (end == EndAnswer::Abandon) status = Status::Cancelled;
    return end != EndAnswer::GoOn;
}

// Leaving: message 86 when the list or the disk is full, then the list closes
// up over deleted records. Message 86 says the records are kept: it shows
// over the form once the save has succeeded.
void FinishRun(Run& run, Status& status) {
    if (run.allProtected) {
        ClearBlockArea(38);
    } else if (DataDriveFreeCount < 1 && status != Status::Cancelled) {
        ShowStatusLine(kStatusRoomLeft); // no record can be added now
        HideCursor();
        TellAfterSave(86);
    }
    if (run.anyDeleted) CloseUp(run, WorkRec);
    ClearFieldList(WorkRec);
    if (status == Status::CarryOn) status = Status::Done;
}

} // namespace

void EditRecords(Status& status, EntryMode mode, SaveRule save) {
    Run run;
    run.appendMode = mode == EntryMode::Append;
    run.alwaysSave = save == SaveRule::Always;
    SetUpForm(run);
    KeepOnHangUp(true);
    run.cursorOnMatch();

    bool keepValues = false; // back to the form after a refused leave or record
    // After a refused record the form comes back at its question, so that a
    // field number typed next sends the user to that field.
    FormStart start = FormStart::FirstField;
    bool changed = false;
    for (;;) {
        if (run.appendMode && DataDriveFreeCount < 1) break;
        if (!keepValues) changed = LoadRecordToShow(run);
        keepValues = false;
        ShowStatus(run);

        uint8_t last = 0;
        status = EditShownRecord(run, changed, last, start);
        start = FormStart::FirstField;
        run.cursorField = 0;
        if (run.appendMode && last == Scan::F9 && status == Status::Finished) {
            // The table while typing: a look at the list, then the same form.
            uint16_t chosen = 0;
            ShowRecordTable(static_cast<uint16_t>(ListHeader.RecordCount()), run.deleted, chosen);
            keepValues = true;
            continue;
        }
        if (status == Status::Cancelled) {
            if (LeaveOnEsc(run)) break;
            keepValues = true;
            continue;
        }
        // A hang-up keeps the record being typed unless nothing was typed in it.
        if (run.appendMode && HangUpCame() && RecordIsEmpty(WorkRec)) break;
        const bool store = changed || run.alwaysSave;
        if (store && RefuseTooLong()) {
            // After a hang-up nobody can shorten it: the run ends without it.
            if (HangUpCame()) break;
            keepValues = true;
            start = FormStart::Question;
            continue;
        }
        if (store) WriteRecord(WorkRec);

        if (run.appendMode) {
            AppendToList();
            if (last == Scan::F10 && status == Status::Finished) break;
        } else if (FollowBrowseKey(run, last, status)) {
            break;
        }
        if (PastAnEnd(run, status)) break;
    }
    KeepOnHangUp(false);
    FinishRun(run, status);
}

} // namespace rx
