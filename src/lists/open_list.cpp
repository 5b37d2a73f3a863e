// OpenList, LoadFieldNames and CloseList.
#include "lists/open_list.h"

#include <algorithm>
#include <array>
#include <string>

#include "config/help.h"
#include "platform/console.h"
#include "screen/area_save.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_transfer.h"

namespace rx {

FileStatus CloseListStatus = FileStatus::Ok;

namespace {

// Scratch for the first record while the field names are loaded.
std::array<uint8_t, kFileRecordSize> nameRecord{};

// Whether the header counts a record whose file record lies past the end of
// the file (a file cut short, or a count raised by damage). Such a record
// reads as an empty one, as every record past the end of a file does.
bool RecordsMissing() {
    // A partial last file record reads completed with zeros: it is held.
    const uint32_t fileRecords = (ListFcb.fileSize() + kFileRecordSize - 1) / kFileRecordSize;
    for (int k = 1; k <= ListHeader.RecordCount(); ++k)
        if (ListHeader.RecordTable(k) >= fileRecords) return true;
    return false;
}

// The message TellAfterSave holds back, and the screen to show it over.
struct HeldMessage {
    uint8_t block = 0;
    AreaSave screen;
};
HeldMessage held;

void ShowHeldMessage(bool saved) {
    if (held.block == 0) return;
    if (saved) {
        RestoreArea(held.screen);
        RefreshScreen();
        uint16_t key = 0, ext = 0;
        ShowMessageWait(held.block, key, ext, AllBytes());
    }
    FreeSaveArea(held.screen);
    held.block = 0;
}

// Whether the drive of the list just opened has the room its save needs.
// Otherwise block 215 names the drive and the kilobytes needed.
bool RoomToSave() {
    const int drive = ListFcb.drive();
    const uint32_t needed = SectorsToSave();
    if (FreeSectorCounter(drive) >= needed) return true;
    const std::array<PlacedText, 2> texts{{
        {std::string{static_cast<char>('A' + drive - 1), ':'}, 10, 47},
        {NumberCells(static_cast<int>((needed + 1) / 2)), 11, 29},
    }};
    uint16_t key = 0, ext = 0;
    ShowMessageWithTexts(215, texts, key, ext);
    return false;
}

} // namespace

void TellIfUnconfirmed() {
    if (!FcbCloseUnconfirmed()) return;
    uint16_t key = 0, ext = 0;
    ShowMessageWait(216, key, ext, AllBytes());
}

uint32_t SectorsToSave() {
    const uint32_t counted = (ListHeader.RecordCount() + 2u) * kFileRecordSize;
    return (std::max(ListFcb.fileSize(), counted) + 511) / 512;
}

void TellAfterSave(uint8_t n) {
    ShowHeldMessage(false);
    held.block = n;
    held.screen.B = {0, 0, kScreenRows - 1, kScreenColumns - 1};
    OpenSaveArea(held.screen);
    SaveArea(held.screen);
}

void OpenList(const ListOpenOptions& options, Status& status, uint8_t textA, uint8_t textB) {
    ShowHeldMessage(false); // held for a list that was not saved
    HelpContext = HelpTopic::ListName;
    ClearScreen();
    ShowCatalogueText(textA);
    ShowCatalogueText(textB);
    ListNameDialogue(options, status);
    if (status == Status::Cancelled) return;

    ClearScreen();
    if (options.openExisting) {
        ShowCatalogueText(61);
        HideCursor();
        RefreshScreen(); // the working screen is seen while the names are read
        // The header read below brings the name stored in the file; the list
        // keeps the name it was opened by, which is the file's own.
        ListName opened;
        std::copy_n(ListHeader.b.begin() + HeaderOffset::ListName, opened.size(), opened.begin());
        LoadFieldNames(status);
        if (status == Status::Cancelled) {
            ClearFieldList(NameMap);
            // The dialogue left the files open; they were only read.
            FcbAbandon(ListFcb);
            FcbAbandon(SecondListFcb);
            return;
        }
        SetHeaderListName(opened);
        if (options.checkRoom && !RoomToSave()) {
            ClearFieldList(NameMap);
            FcbAbandon(ListFcb); // only read
            status = Status::Cancelled;
            return;
        }
    }
    if (options.create) {
        HideCursor();
        ClearScreen();
        ShowCatalogueText(63);
        RefreshScreen();
        FileStatus created = FileStatus::Failed;
        FcbCreate(ListFcb, created);
        if (created != FileStatus::Ok) {
            // Another copy of the program began to create the same list since
            // the dialogue checked the name.
            if (LastFileRefusal() == FileRefusal::InUse) {
                uint16_t key = 0, ext = 0;
                ShowMessageWait(200, key, ext, AllBytes());
            }
            status = Status::Cancelled;
            return;
        }
        PrepareListFcb(ListFcb);
        if (options.resetNames) ResetFieldList(NameMap, NumberFieldValue, kNameCapacity);
    }
}

void LoadFieldNames(Status& status) {
    ReadListHeader();
    ClearFieldList(NameMap);
    if (ListHeader.RecordCount() >= 1) {
        ReadFileRecords(ListFcb, ListHeader.RecordTable(1), nameRecord.data(), 1);
        ParseRecord(nameRecord, NameMap, NameLayout, kNameCapacity);
    }
    if (NameMap.count != 0) {
        if (ListHeader.RecordCount() > 0 && RecordsMissing()) {
            uint16_t key = 0, ext = 0;
            ShowMessageWait(210, key, ext, AllBytes());
        }
        return;
    }

    ClearScreen();
    HideCursor();
    uint16_t key = 0, ext = 0;
    ShowMessageWait(59, key, ext, AllBytes());
    BlankHeaderListName();
    status = Status::Cancelled;
    ClearFieldList(NameMap);
}

void CloseList() {
    CloseListStatus = FileStatus::Ok;
    if (ListChanged == 0) {
        // Nothing to save. The file was only read (or, for a new list, never
        // written): letting its control block go leaves the disk as it was and
        // frees the list for another copy of the program.
        FcbAbandon(ListFcb);
        ShowHeldMessage(true);
        return;
    }
    ClearScreen();
    ShowCatalogueText(9);
    HideCursor();
    RefreshScreen();
    const uint32_t incompleteBefore = StorageTransfers.incomplete;
    FlushAllRecords();
    WriteListHeader();
    // The file ends with the list's last record: records left beyond it (by
    // deletions or an earlier, longer list) are cut off, so nothing stale stays.
    ListFcb.setRecordSize(kFileRecordSize);
    ListFcb.setRandomRecord(static_cast<uint32_t>(ListHeader.RecordCount()) + 2);
    BlockWrite(ListFcb, nullptr, 0);
    FileStatus status = FileStatus::Failed;
    FcbClose(ListFcb, status);
    // An abandoned transfer marks the control block failed, and its close then
    // reports 7Fh; a transfer that fell short is never taken for a save.
    if (status == FileStatus::Ok &&
        (StorageTransfers.incomplete != incompleteBefore || RecordWriteFailed))
        status = FileStatus::CriticalError;
    CloseListStatus = status;
    if (status == FileStatus::Ok) TellIfUnconfirmed();
    ShowHeldMessage(status == FileStatus::Ok);
}

} // namespace rx
