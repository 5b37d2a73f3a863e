// CreateList, AddRecords and EnterNewRecords.
#include "entry/create_list.h"

#include <algorithm>

#include "common/colour_roles.h"
#include "config/help.h"
#include "entry/record_entry.h"
#include "entry/record_form.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "screen/catalogue_text.h"
#include "screen/field_column.h"
#include "screen/form_input.h"
#include "screen/screen_image.h"
#include "screen/working_screen.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"

namespace rx {

namespace {

// Drops the new list's file: what was written through its control block and
// the name itself.
void DeleteNewListFile() {
    ShowWorkingScreen();
    FcbAbandon(ListFcb);
    FileStatus status;
    FcbDelete(ListFcb, status);
}

// The list-name dialogue for a new list of up to 10 fields. Returns false when
// the user gave it up; the header is then fresh again.
bool NameNewList(Status& status) {
    ClearScreen();
    NumberFieldMax = 10;
    OpenList(kCreateListOptions, status, 1, 1);
    if (status != Status::Cancelled) return true;
    InitListHeader();
    return false;
}

// A new list needs room for its header block and its names block and at least
// one record. Without it block 36 shows, the new file is dropped and status is
// Cancelled; otherwise the two blocks are taken from the room left.
bool ReserveRoomForList(Status& status) {
    HideCursor();
    DataDriveFree();
    if (DataDriveFreeCount < 3) {
        status = Status::Cancelled;
        ClearScreen();
        ShowCatalogueText(36);
        RefreshScreen();
        uint16_t key = 0, ext = 0;
        ReadKeyFlushed(key, ext);
        DeleteNewListFile();
        return false;
    }
    DataDriveFreeCount = static_cast<uint16_t>(DataDriveFreeCount - 2);
    return true;
}

// The field-name form. Returns false after Esc, which drops the new file.
// Names are kept in capitals.
bool EnterFieldNames() {
    ClearScreen();
    ShowCatalogueText(4);
    CurrentRecord = 0;
    ShowCatalogueText(11);
    ShowStatusLine(kStatusListName | kStatusRoomLeft | kStatusRecordNumber);
    const int n = NameMap.count;
    const int r = CentredFirstRow(kFieldNameFormBox, n);
    PaintArea(r, 9, r + n - 1, 16, kRoleInputArea);
    NumberFieldLines(r, 6, n);
    SetFieldPositions(r, 9, NameMap);
    NameMap.entry(kCommandBox).row = 14;
    NameMap.entry(kCommandBox).column = 72;

    HelpContext = HelpTopic::FieldNames;
    FormStart start = FormStart::FirstField;
    int repeated = 0;
    for (;;) {
        FormResult result{};
        bool changed = false;
        uint8_t last = 0;
        EditForm(NameMap,
                 {.confirm = Confirmation::Asked,
                  .instructions = 2,
                  .confirmPrompt = 3,
                  .start = start,
                  .startField = repeated},
                 result, changed, last);
        if (result == FormResult::Esc) {
            HideCursor();
            DeleteNewListFile();
            return false;
        }
        for (int i = 1; i <= NameMap.count; ++i) {
            EditText& name = NameMap.entry(i).value;
            UpcaseText(std::span<uint8_t>(name.ch.data(), name.len));
        }
        // A name given twice: block 145 says so, and the form goes back to it.
        repeated = RepeatedFieldName(NameMap);
        if (repeated == 0) break;
        ShowForm(NameMap); // the names in capitals, as they are compared
        uint16_t key = 0, ext = 0;
        ShowMessageWait(145, key, ext, AllBytes());
        start = FormStart::AtField;
    }
    HideCursor();
    return true;
}

// The records of the new list. Returns false when the user abandoned them; the
// header is then as it was before, to go back to the disk check and the names.
bool EnterFirstRecords(Status& status) {
    CutListTo(0);
    // The header as it stands now: what an abandoned entry comes back to. The
    // new file holds no header yet, so reading it back would bring back
    // nothing sound.
    const ListHeaderBytes fresh = ListHeader;
    EnterNewRecords(status);
    if (status != Status::Cancelled) {
        ClearFieldList(NameMap);
        return true;
    }
    ListHeader = fresh;
    return false;
}

} // namespace

void EnterNewRecords(Status& status) {
    ClearScreen();
    ShowCatalogueText(7);
    CurrentRecord = static_cast<uint16_t>(ListHeader.RecordCount() + 1);
    StartRecordCache();
    EditRecords(status, EntryMode::Append, SaveRule::Always);
    if (status != Status::Cancelled) CloseList();
}

void CreateList(Status& status) {
    status = Status::CarryOn;
    InitListHeader();
    PutHeaderDate(HeaderOffset::Created);
    PutHeaderDate(HeaderOffset::Updated);
    if (NameMap.count > 0) ClearFieldList(NameMap);

    for (;;) {
        if (!NameNewList(status)) return;
        for (;;) {
            if (!ReserveRoomForList(status)) return;
            if (!EnterFieldNames()) break; // Esc: back to the dialogue
            if (EnterFirstRecords(status)) return;
        }
    }
}

void AddRecords(Status& status) {
    status = Status::CarryOn;
    for (;;) {
        OpenList(kAddRecordsOptions, status, 24, 19);
        if (status == Status::Cancelled) return;
        uint16_t key = 0, ext = 0;
        if (ListHeader.RecordCount() >= kMaxRecords) {
            ShowMessageWait(86, key, ext, AllBytes());
            FcbAbandon(ListFcb);
            status = Status::Cancelled;
            return;
        }
        DataDriveFree();
        // The save writes the whole list anew beside its file, which stays
        // until the new one is complete: what can be added is the free room
        // less that copy of the header and the records the list holds.
        const uint32_t copy = SectorsToSave();
        DataDriveFreeCount = static_cast<uint16_t>(std::min<uint32_t>(
            DataDriveFreeSectors > copy ? DataDriveFreeSectors - copy : 0, DataDriveFreeCount));
        if (DataDriveFreeCount < 1) {
            ShowMessageWait(36, key, ext, AllBytes());
            FcbAbandon(ListFcb);
            status = Status::Cancelled;
            return;
        }
        DataDriveFreeCount = static_cast<uint16_t>(
            std::min<int>(DataDriveFreeCount, kMaxRecords - ListHeader.RecordCount()));
        PutHeaderDate(HeaderOffset::Updated);
        EnterNewRecords(status);
        if (status != Status::Cancelled) return;
        // Records the cache wrote before the abandon are dropped with the rest.
        FcbAbandon(ListFcb);
    }
}

} // namespace rx
