// MaintenanceMenu, AddFields, EnterNewFieldNames, DeleteFields and
// MarkRecordsForRewrite.
#include "retrieval/maintenance_menu.h"

#include <algorithm>

#include "common/colour_roles.h"
#include "config/help.h"
#include "lists/list_browse.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/keys.h"
#include "retrieval/search_list.h"
#include "retrieval/sort_dialogue.h"
#include "retrieval/update_records.h"
#include "screen/catalogue_text.h"
#include "screen/field_column.h"
#include "screen/form_input.h"
#include "screen/line_edit.h"
#include "screen/screen_image.h"
#include "screen/working_screen.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"
#include "storage/record_transfer.h"

namespace rx {

namespace {

// The existing and new field names while fields are added.
constexpr Rect kNewNamesBox{9, 18, 18, 29};

const ByteSet kDigits = ByteRange('0', '9');

// One digit typed in the box at (row, column); 0 when the box was left empty.
char ReadDigit(int row, int column, EditResult& result) {
    EditText text;
    uint8_t last = 0;
    EditLine({.valid = kDigits, .row = row, .column = column, .maxLength = 1, .width = 1}, text,
             result, last);
    return text.len > 0 ? static_cast<char>(text.ch[0]) : '\0';
}

int PickCount(const PickedFields& picked) {
    return static_cast<int>(
        std::count_if(picked.begin(), picked.end(), [](uint16_t line) { return line != 0; }));
}

// The number of fields to add, 1 to room; 0 on Esc. Other answers are asked
// again without a message.
int ReadNewFieldCount(int room) {
    for (;;) {
        EditResult result{};
        const char c = ReadDigit(13, 69, result);
        if (result == EditResult::Esc) return 0;
        const int k = c == '\0' ? 0 : c - '0';
        if (k >= 1 && k <= room) return k;
    }
}

} // namespace

void MarkRecordsForRewrite(int first) {
    ShowWorkingScreen();
    ListChanged = 1;
    for (int r = std::max(first, 1); r <= ListHeader.RecordCount(); ++r) {
        CurrentRecord = static_cast<uint16_t>(r);
        ReadRecord(LoadBuf); // resident now; the changed flag follows
        MarkRecordChanged(r);
    }
}

void EnterNewFieldNames(Status& status) {
    do {
        HelpContext = HelpTopic::NewFieldCount;
        const int n = NameMap.count;
        for (int i = 1; i <= n; ++i) NameMap.entry(i).inputMode = InputMode::Skipped;
        ClearScreen();
        ShowCatalogueText(21);
        ShowCatalogueText(28);
        ShowFieldColumn(kNewNamesBox, NameMap);
        const int room = kMaxFields - n;
        ImageCell(15, 47)[0] = static_cast<uint8_t>('0' + room);
        const int k = ReadNewFieldCount(room);
        if (k == 0) {
            status = Status::Cancelled;
            return;
        }

        AppendEmptyFields(NameMap, k, kNameCapacity);
        HelpContext = HelpTopic::FieldNames;
        ClearBlockArea(28);
        ShowFieldColumn(kNewNamesBox, NameMap);
        NameMap.entry(kCommandBox).row = 14;
        NameMap.entry(kCommandBox).column = 72;
        const int nameColumn = NameMap.entry(1).column;
        PaintArea(NameMap.entry(n + 1).row, nameColumn, NameMap.entry(n + k).row,
                  nameColumn + kNameCapacity - 1, kRoleInputArea);
        FormResult result{};
        FormStart start = FormStart::FirstField;
        int repeated = 0;
        for (;;) {
            bool changed = false;
            uint8_t last = 0;
            EditForm(NameMap,
                     {.confirm = Confirmation::Asked,
                      .instructions = 2,
                      .confirmPrompt = 3,
                      .start = start,
                      .startField = repeated},
                     result, changed, last);
            for (int i = 1; i <= NameMap.count; ++i) UpcaseText(NameMap.entry(i).value);
            if (result == FormResult::Esc) break;
            // A new name the list has already (or one given twice): block 145
            // says so, and the form goes back to it. Names the list holds
            // twice from before are left as they are.
            repeated = RepeatedFieldName(NameMap, n + 1);
            if (repeated == 0) break;
            ShowForm(NameMap); // the names in capitals, as they are compared
            uint16_t key = 0, ext = 0;
            ShowMessageWait(145, key, ext, AllBytes());
            start = FormStart::AtField;
        }
        status = result == FormResult::Esc ? Status::Cancelled : Status::CarryOn;
        if (status == Status::Cancelled) DropLastFields(NameMap, k);
    } while (status == Status::Cancelled);
}

// Whether every record keeps all its values once the new fields of NameMap are
// added to it, still empty: the new names take room that a record close to the
// 422 bytes it holds does not have.
bool EveryRecordTakesTheNewFields() {
    ResetFieldList(WorkRec, NameMap.count, kValueCapacity);
    CurrentRecord = 1;
    StartRecordCache();
    bool fit = true;
    for (int k = 1; k <= ListHeader.RecordCount() && fit; ++k) {
        CurrentRecord = static_cast<uint16_t>(k);
        ReadRecord(WorkRec);
        fit = RecordFieldBytes(WorkRec) <= kRecordFieldRoom;
    }
    ClearFieldList(WorkRec);
    return fit;
}

void AddFields(Status& status) {
    for (;;) {
        OpenList(kAddFieldsOptions, status, 21, 19);
        if (status == Status::Cancelled) return;
        if (NameMap.count >= kMaxFields) {
            FcbAbandon(ListFcb); // only read
            ClearScreen();
            uint16_t key = 0, ext = 0;
            ShowMessageWait(39, key, ext, AllBytes());
            status = Status::Cancelled;
            return;
        }
        // The name the list was opened by, which reading its header again
        // would replace with the one stored in the file.
        std::array<uint8_t, 8> opened;
        std::copy_n(ListHeader.b.begin() + HeaderOffset::ListName, opened.size(), opened.begin());

        for (;;) {
            const int old = NameMap.count;
            EnterNewFieldNames(status);
            if (status == Status::Cancelled) break; // back to the list name
            if (!EveryRecordTakesTheNewFields()) {
                DropLastFields(NameMap, NameMap.count - old);
                ClearScreen();
                uint16_t key = 0, ext = 0;
                ShowMessageWait(144, key, ext, AllBytes());
                continue; // the count and names again
            }
            ClearScreen();
            ShowCatalogueText(21);
            HideCursor();
            status = Status::CarryOn;
            DataDriveFree();
            CurrentRecord = 1;
            StartRecordCache();
            BrowseRecords(status, SaveRule::Always);
            if (status != Status::Cancelled) {
                // Every record gets the new fields, also those before the one
                // the browse ended on that it did not store.
                MarkRecordsForRewrite(1);
                CloseList();
                return;
            }
            // Esc in the browse: the file stays as it was and the names come
            // back from it, without the new ones.
            if (!DiscardListWrites()) {
                ClearFieldList(NameMap);
                return;
            }
            LoadFieldNames(status);
            if (NameMap.count == 0) return; // the names could not be read again
            SetHeaderListName(opened);
        }
        ClearFieldList(NameMap);
    }
}

void DeleteFields(Status& status) {
    for (;;) {
        OpenList(kDeleteFieldsOptions, status, 22, 19);
        if (status == Status::Cancelled) return;
        HideCursor();
        HelpContext = HelpTopic::DeleteFields;
        PickOptions options = kDeleteFieldsPick;
        options.maxPicks = NameMap.count;
        PickedFields picked{};
        int p = 0;
        do {
            PickFields(NameMap, options, picked, status);
            p = PickCount(picked);
        } while (status != Status::Cancelled && (p < 1 || p > NameMap.count - 1));
        if (status == Status::Cancelled) {
            ClearFieldList(NameMap);
            continue;
        }
        for (int i = 0; i < p; ++i) NameMap.entry(picked[static_cast<std::size_t>(i)]).include = 0;
        CurrentRecord = 1;
        StartRecordCache();
        MarkRecordsForRewrite(1);
        CloseList();
        status = Status::Cancelled;
        return;
    }
}

void MaintenanceMenu() {
    // The functions return Finished, Cancelled or Done: only choice 6 sets
    // CarryOn and ends the menu.
    Status status = Status::Cancelled;
    do {
        HelpContext = HelpTopic::MaintenanceMenu;
        ClearScreen();
        ShowCatalogueText(20);
        ShowCatalogueText(18);
        EditResult result{};
        const char choice = ReadDigit(24, 48, result);
        if (result == EditResult::Esc) return;
        switch (choice) {
        case '1':
            UpdateRecords(status);
            break;
        case '2':
            AddFields(status);
            break;
        case '3':
            DeleteFields(status);
            break;
        case '4':
            SearchList(status);
            break;
        case '5':
            SortDialogue(status);
            break;
        case '6':
            status = Status::CarryOn;
            break;
        default:
            Bell();
        }
    } while (status != Status::CarryOn);
}

} // namespace rx
