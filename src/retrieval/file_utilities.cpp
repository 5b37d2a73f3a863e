// CopyRecordBlocks, CopyListFile, AppendList, RenameList, CopyList and DeleteList.
//
// The file layer writes every control block's changes to a shadow that its
// close commits (or its abandon throws away), so each list file changes at one
// instant or not at all. These operations keep that whole: a list is released
// with FcbAbandon whenever its work did not complete, a move deletes the old
// file only after the new one is committed, and a rename in place is one
// rename of the file, its header's name written in place afterwards.
#include "retrieval/file_utilities.h"

#include <algorithm>
#include <array>

#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "platform/file_routines.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "screen/working_screen.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_transfer.h"

namespace rx {

namespace {

// File records 0 and 1 hold the header; records start at file record 2.
constexpr unsigned kFirstDataRecord = 2;
// Name and extension of a control block, side by side.
constexpr int kNameAndExtension = kNameBytes + kExtensionBytes;

void ShowWritingScreen() {
    ClearScreen();
    ShowCatalogueText(9);
    HideCursor();
    RefreshScreen();
}

// A pop-up message, any key.
void Tell(uint8_t block) {
    uint16_t key = 0, ext = 0;
    ShowMessageWait(block, key, ext, AllBytes());
}

// The operation failed: message block, status Cancelled.
void Fail(uint8_t block, Status& status) {
    Tell(block);
    status = Status::Cancelled;
}

// The operation is refused before anything is written: the lists the dialogue
// left open were only read and are let go.
void Refuse(uint8_t block, Status& status) {
    FcbAbandon(ListFcb);
    FcbAbandon(SecondListFcb);
    Fail(block, status);
}

ListName HeaderName() {
    ListName name;
    std::copy_n(ListHeader.b.begin() + HeaderOffset::ListName, name.size(), name.begin());
    return name;
}

void SetHeaderName(const ListName& name) {
    SetHeaderListName(name);
}

// The drive a control block names, 1 = A; drive byte 0 is the default drive.
int DriveNumber(const Fcb& fcb) {
    return fcb.drive() == 0 ? CurrentDrive() + 1 : fcb.drive();
}

// DataDriveFreeCount := the free sectors on the drive of fcb, counted as
// DataDriveFree counts those of the data drive.
void DriveFree(const Fcb& fcb) {
    const char dataDrive = DataDrive;
    DataDrive = static_cast<char>('A' + DriveNumber(fcb) - 1);
    DataDriveFree();
    DataDrive = dataDrive;
}

// The records of the second list that an append takes: its header's count,
// but never more than its file holds, nor more than a list can hold.
uint16_t RecordsToAppend(const std::array<uint8_t, kHeaderSize>& header, uint32_t fileSize) {
    const uint32_t held = fileSize / kFileRecordSize > kFirstDataRecord
                              ? fileSize / kFileRecordSize - kFirstDataRecord
                              : 0;
    return static_cast<uint16_t>(
        std::min<uint32_t>({header[HeaderOffset::RecordCount], held, kMaxRecords}));
}

// The file of from (a control block that is not open) gets the name and
// extension of to. FFh when to's name is taken: nothing is replaced.
FileStatus RenameFile(const Fcb& from, const Fcb& to) {
    Fcb renamer{};
    std::copy_n(from.b.begin(), FcbOffset::Name + kNameAndExtension, renamer.b.begin());
    std::copy_n(to.b.begin() + FcbOffset::Name, kNameAndExtension,
                renamer.b.begin() + FcbOffset::NewName);
    FileStatus status = FileStatus::Failed;
    FcbRename(renamer, status);
    return status;
}

// Same drive: one rename of the file, which needs no room, and then the new
// list name written into the header in place (no copy). Between the two the
// file has its new name and the old one in its header, which is sound: a list
// is read by its file's name, and its next save writes that name into the
// header. So the rename is done once the file has its new name, whatever
// becomes of the header's name.
bool RenameInPlace() {
    FcbAbandon(ListFcb); // opened for the dialogue and only read
    const Fcb oldName = ListFcb;
    Fcb newName{};
    std::copy_n(SecondListFcb.b.begin(), FcbOffset::Name + kNameAndExtension, newName.b.begin());
    if (RenameFile(oldName, newName) != FileStatus::Ok) return false;

    SetHeaderName(SecondListName);
    ListFcb = newName;
    FileStatus status = FileStatus::Failed;
    FcbOpen(ListFcb, status);
    if (status == FileStatus::Ok) {
        FcbWriteInPlace(ListFcb, SecondListName.data(),
                        static_cast<uint16_t>(SecondListName.size()), HeaderOffset::ListName);
        FcbAbandon(ListFcb); // nothing went through a shadow
    }
    return true;
}

// Whether the n records of the second list, from its first data record on, keep
// every value whole under the first list's names (NameMap): names longer than
// the second list's can leave a record more than the 422 bytes a record holds.
enum class AppendFit : uint8_t { Whole, TooLong, Unread };

AppendFit AppendedRecordsFit(uint16_t n) {
    std::array<uint8_t, kFileRecordSize> block{};
    for (unsigned k = 0; k < n; ++k) {
        if (!ReadFileRecords(SecondListFcb, kFirstDataRecord + k, block.data(), 1))
            return AppendFit::Unread;
        ParseRecord(block, LoadBuf, ValueLayout, kValueCapacity);
        if (RecordFieldBytes(LoadBuf) > kRecordFieldRoom) return AppendFit::TooLong;
    }
    return AppendFit::Whole;
}

} // namespace

bool CopyRecordBlocks(Fcb& source, Fcb& dest, uint16_t n, Relabel relabel) {
    const unsigned blocks = n / kMaxBlockRecords + 1;
    for (unsigned b = 1; b <= blocks; ++b) {
        const unsigned count = b < blocks ? kMaxBlockRecords : n - kMaxBlockRecords * (blocks - 1);
        if (!ReadFileRecords(source, source.randomRecord(), TransferBuffer.data(), count))
            return false;
        if (relabel == Relabel::Yes) {
            for (unsigned i = 0; i < count; ++i) {
                const RecordBytes record(TransferBuffer.data() + i * kFileRecordSize,
                                         kFileRecordSize);
                ParseRecord(record, LoadBuf, ValueLayout, kValueCapacity);
                FormatRecord(LoadBuf, record);
            }
        }
        if (!WriteFileRecords(dest, dest.randomRecord(), TransferBuffer.data(), count))
            return false;
    }
    return true;
}

bool CopyListFile() {
    ShowWritingScreen();
    FileStatus status = FileStatus::Failed;
    FcbCreate(SecondListFcb, status);
    if (status != FileStatus::Ok) {
        FcbAbandon(ListFcb); // only read; this lets the list go for other copies
        return false;
    }
    ListFcb.setRecordSize(kFileRecordSize);
    SecondListFcb.setRecordSize(kFileRecordSize);
    ListFcb.setRandomRecord(kFirstDataRecord);

    const ListName old = HeaderName();
    SetHeaderName(SecondListName);
    const bool copied =
        WriteFileRecords(SecondListFcb, 0, ListHeader.b.data(), 2) &&
        CopyRecordBlocks(ListFcb, SecondListFcb, ListHeader.RecordCount(), Relabel::No);
    if (copied) {
        FcbClose(SecondListFcb, status);
        if (status == FileStatus::Ok) TellIfUnconfirmed();
    } else {
        FcbAbandon(SecondListFcb);
        status = FileStatus::CriticalError;
    }
    FcbAbandon(ListFcb); // only read
    if (status == FileStatus::Ok) return true;
    SetHeaderName(old);
    return false;
}

void AppendList(Status& status) {
    ClearScreen();
    RefreshScreen();
    OpenList(kAppendListOptions, status, 82, 81);
    if (status == Status::Cancelled) return;
    ShowWritingScreen();

    std::array<uint8_t, kHeaderSize> secondHeader{};
    if (!ReadFileRecords(SecondListFcb, 0, secondHeader.data(), 2)) {
        Refuse(140, status);
        return;
    }
    const uint16_t m = RecordsToAppend(secondHeader, SecondListFcb.fileSize());
    const int count = ListHeader.RecordCount();
    if (count + m > kMaxRecords) {
        Refuse(40, status);
        return;
    }
    // The records go to the first list's drive, where its save writes a new
    // copy of the whole first list beside it.
    DriveFree(ListFcb);
    if (SectorsToSave() + m > DataDriveFreeSectors) {
        Refuse(36, status);
        return;
    }
    ResetFieldList(LoadBuf, NameMap.count, kValueCapacity);
    if (const AppendFit fit = AppendedRecordsFit(m); fit != AppendFit::Whole) {
        Refuse(fit == AppendFit::TooLong ? 143 : 140, status);
        return;
    }

    const ListHeaderBytes before = ListHeader;
    // No record resident or changed: the save below writes only the header.
    CurrentRecord = 0;
    StartRecordCache();
    ListFcb.setRandomRecord(static_cast<uint32_t>(count) + kFirstDataRecord);
    SecondListFcb.setRandomRecord(kFirstDataRecord);
    const bool copied = CopyRecordBlocks(SecondListFcb, ListFcb, m, Relabel::Yes);
    FcbAbandon(SecondListFcb); // only read
    bool saved = false;
    if (copied) {
        // The appended records lie where the save keeps record k: file record k + 1.
        for (int k = 1; k <= m; ++k) AppendRecordSlot();
        ListChanged = 1;
        CloseList();
        saved = CloseListStatus == FileStatus::Ok;
    } else {
        FcbAbandon(ListFcb);
    }
    if (saved) return;
    ListHeader = before;
    Fail(140, status);
}

void RenameList(Status& status) {
    ClearScreen();
    OpenList(kRenameListOptions, status, 83, 71);
    if (status == Status::Cancelled) return;

    if (DriveNumber(ListFcb) == DriveNumber(SecondListFcb)) {
        ShowWorkingScreen();
        if (!RenameInPlace()) Fail(140, status);
        return;
    }
    // Another drive: the old file goes only once the new one is committed.
    if (!CopyListFile()) {
        Fail(140, status);
        return;
    }
    FileStatus deleted = FileStatus::Failed;
    FcbDelete(ListFcb, deleted);
    if (deleted != FileStatus::Ok) Tell(141);
}

void CopyList(Status& status) {
    ClearScreen();
    OpenList(kCopyListOptions, status, 84, 71);
    if (status == Status::Cancelled) return;
    // DataDrive is the drive of the copy, the one the dialogue named last.
    DataDriveFree();
    if (ListHeader.RecordCount() + 2 > DataDriveFreeCount) {
        Refuse(36, status);
        return;
    }
    if (!CopyListFile()) Fail(140, status);
}

void DeleteList(Status& status) {
    BlankHeaderListName();
    ClearScreen();
    OpenList(kDeleteListOptions, status, 85, 19);
    if (status == Status::Cancelled) return;
    ShowWorkingScreen();
    // The dialogue left the list open; nothing was written through it. The
    // file goes into the drive's trash, from which rosterix restore takes it.
    FcbAbandon(ListFcb);
    FileStatus deleted = FileStatus::Failed;
    FcbTrash(ListFcb, deleted);
    InitListHeader();
    if (deleted != FileStatus::Ok) Fail(142, status);
}

} // namespace rx
