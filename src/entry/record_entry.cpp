// EditRecords: the record form in append mode and in browse mode.
#include "entry/record_entry.h"

#include <array>

#include "config/help.h"
#include "entry/record_form.h"
#include "platform/console.h"
#include "platform/file_routines.h"
#include "platform/keys.h"
#include "screen/catalogue.h"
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
};

void ShowStatus(const Run& run) {
    ShowStatusLine(true, true, false);
    PutNumber3(24, 76, run.displayNumber < 0 ? 0 : run.displayNumber, 15);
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
    if (ext != Scan::F10) return;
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
    ListHeader.RecordCount() = static_cast<uint8_t>(n);
    ListHeader.b[HeaderOffset::LastInUse] = static_cast<uint8_t>(n + 1);
    for (int k = n + 1; k <= kMaxRecords; ++k) {
        ListHeader.RecordTable(k) = 0;
        if (k <= kPresentFlagRecords) ListHeader.PresentFlags(k) = 0;
        ReleaseRecord(k);
    }
}

enum class EndAnswer { GoOn, Leave, Abandon };

// Message 35 or 34 at an end of the list: F10 leaves, Esc goes through
// ConfirmAbandon, the page key back into the list goes on.
EndAnswer AtEndOfList(Run& run, uint8_t block, uint16_t backKey) {
    SetCursor(25, 1);
    uint16_t key = 0, ext = 0;
    ShowMessageWait(block, key, ext, Keys({Scan::F10, backKey}));
    if (ext == Scan::F10) return EndAnswer::Leave;
    if (key == Char::Esc && ConfirmAbandon(run)) return EndAnswer::Abandon;
    return EndAnswer::GoOn;
}

Status FromForm(FormResult r) {
    return static_cast<Status>(static_cast<uint8_t>(r));
}

} // namespace

int RecordFieldBytes(const FieldList& record) {
    int bytes = 0;
    for (int i = 1; i <= record.count && i <= NameMap.count; ++i)
        if (NameMap.entry(i).include)
            bytes += 5 + NameMap.entry(i).value.len + record.entry(i).value.len;
    return bytes;
}

void EditRecords(Status& status, bool appendMode, bool alwaysSave) {
    Run run;
    run.appendMode = appendMode;
    run.alwaysSave = alwaysSave;

    // Set-up.
    HelpContext = 10;
    run.displayNumber = CurrentRecord;
    run.allProtected = true;
    for (int i = 1; i <= NameMap.count; ++i)
        if (NameMap.entry(i).inputMode != InputMode::Skipped) run.allProtected = false;
    ResetFieldList(WorkRec, NameMap.count, kValueCapacity);
    for (int i = 1; i <= NameMap.count; ++i)
        WorkRec.entry(i).inputMode = NameMap.entry(i).inputMode;
    FieldEntry& commandBox = WorkRec.entry(kCommandBox);
    if (!appendMode) {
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

    const ByteSet appendKeys = Keys({Scan::F10});
    const ByteSet browseKeys = Keys(
        {Scan::F5, Scan::F8, Scan::F10, Scan::PgUp, Scan::PgDn, Scan::CtrlEnd, Scan::CtrlHome});
    const ByteSet everyKey = AllBytes();

    bool keepValues = false; // back to the form after a refused leave or record
    bool changed = false;
    for (;;) {
        // 1-3: the record to show.
        if (appendMode && DataDriveFreeCount < 1) break;
        if (!keepValues) {
            changed = alwaysSave;
            if (appendMode) {
                run.displayNumber = CurrentRecord;
                for (int i = 1; i <= WorkRec.count; ++i) WorkRec.entry(i).value.clear();
            } else {
                ReadRecord(WorkRec);
            }
        }
        keepValues = false;
        ShowStatus(run);

        // 4: the form.
        FormResult result{};
        uint8_t last = 0;
        if (run.allProtected)
            EditForm(WorkRec, true, 103, 103, result, changed, everyKey, last);
        else if (appendMode)
            EditForm(WorkRec, true, 5, 6, result, changed, appendKeys, last);
        else
            EditForm(WorkRec, false, 103, 103, result, changed, browseKeys, last);
        status = FromForm(result);
        if (run.allProtected && last == Scan::F1) ShowHelp();

        // 5: Esc.
        if (status == Status::Cancelled) {
            if (run.allProtected && !run.anyDeleted) break;
            if (ConfirmAbandon(run)) break;
            keepValues = true;
            continue;
        }

        // A record that would not fit in its block is not stored.
        if ((changed || alwaysSave) && RecordFieldBytes(WorkRec) > kMaxRecordFieldBytes) {
            uint16_t key = 0, ext = 0;
            SetCursor(25, 1);
            ShowMessageWait(106, key, ext, AllBytes()); // the record is too long
            keepValues = true;
            continue;
        }

        // 6: save the record.
        if (changed || alwaysSave) WriteRecord(WorkRec);

        if (appendMode) {
            // 7: the record joins the list.
            --DataDriveFreeCount;
            uint8_t& count = ListHeader.RecordCount();
            ++count;
            ListHeader.b[HeaderOffset::LastInUse] = static_cast<uint8_t>(count + 1);
            ListHeader.RecordTable(count) = static_cast<uint8_t>(count + 1);
            if (count <= kPresentFlagRecords) ListHeader.PresentFlags(count) = 1;
            ++CurrentRecord;
            if (last == Scan::F10 && status == Status::Finished) break;
        } else {
            // 8: the key that ended the form.
            bool leave = false;
            switch (last) {
            case Scan::F5:
                DeleteRecord(run);
                status = Status::CarryOn;
                run.nextRecord();
                break;
            case Scan::F8:
                if (SearchActive) {
                    bool found = false;
                    do {
                        run.nextRecord();
                        FindNext(kValueCapacity, SearchText, SearchField, found);
                    } while (found && run.marked(CurrentRecord));
                    if (!found) {
                        uint16_t key = 0, ext = 0;
                        ShowMessageWait(87, key, ext, AllBytes());
                    }
                    run.displayNumber = 0;
                    for (int k = 1; k <= CurrentRecord; ++k)
                        run.displayNumber += run.marked(k) ? 0 : 1;
                }
                status = Status::CarryOn;
                break;
            case Scan::F10:
                leave = true;
                break;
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
            if (leave) break;
        }

        // 9: the ends of the list.
        EndAnswer end = EndAnswer::GoOn;
        if (CurrentRecord == 0) {
            run.nextRecord();
            end = AtEndOfList(run, 35, Scan::PgDn);
        } else if (!appendMode && CurrentRecord > ListHeader.RecordCount()) {
            run.previousRecord();
            ShowStatus(run);
            end = AtEndOfList(run, 34, Scan::PgUp);
        }
        if (end == EndAnswer::Leave) break;
        if (end == EndAnswer::Abandon) {
            status = Status::Cancelled;
            break;
        }
    }

    // Leaving.
    if (run.allProtected) {
        ClearBlockArea(38);
    } else if (DataDriveFreeCount < 1 && status != Status::Cancelled) {
        SetCursor(25, 1);
        uint16_t key = 0, ext = 0;
        ShowMessageWait(86, key, ext, AllBytes());
    }
    if (run.anyDeleted) CloseUp(run, WorkRec);
    ClearFieldList(WorkRec);
    if (status == Status::CarryOn) status = Status::Done;
}

} // namespace rx
