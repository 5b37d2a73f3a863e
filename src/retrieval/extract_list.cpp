// RecordMatches, FilterRecords and ExtractList.
#include "retrieval/extract_list.h"

#include <algorithm>

#include "lists/field_picker.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "retrieval/key_text.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"
#include "storage/record_transfer.h"

namespace rx {

namespace {

// The bytes of a control block that make it the one of an open file.
constexpr std::size_t kFcbCopied = 36;

// A run of selected records copied file to file with one read and one write.
std::array<uint8_t, std::size_t{kMaxBlockRecords} * kFileRecordSize> copyBuffer{};

// An empty side of a comparison is two blanks, so that an empty value with
// "=" selects the empty fields.
template <std::size_t N> void BlankIfEmpty(PString<N>& s) {
    if (s.len == 0) s.assign("  ");
}

bool Combine(bool result, Connective c, bool r) {
    switch (c) {
    case Connective::And:
        return result && r;
    case Connective::Or:
        return result || r;
    case Connective::Xor:
        return result != r;
    }
    return result;
}

void Message(uint8_t block) {
    uint16_t key = 0, ext = 0;
    ShowMessageWait(block, key, ext, AllBytes());
}

// Copies the selected records first .. first + n - 1, which are not resident
// and lie in consecutive file records of the source, to file records first + 1
// on of the new list, and records that they now lie there. A record the source
// does not deliver (a damaged file that ends early) is written as the cache
// reads it: the list's names with empty values, so the new list still opens.
void CopyRun(int first, int n) {
    uint8_t* buffer = copyBuffer.data();
    const unsigned from = ListHeader.RecordTable(first);
    if (!ReadFileRecords(ListFcb, from, buffer, static_cast<unsigned>(n)) &&
        !FcbTransferAbandoned(ListFcb)) {
        ResetFieldList(WorkRec, NameMap.count, kValueCapacity);
        for (int i = 0; i < n; ++i) {
            uint8_t* slot = buffer + std::size_t(i) * kFileRecordSize;
            if (std::find(slot, slot + kFileRecordSize, kFieldMark) == slot + kFileRecordSize)
                FormatRecord(WorkRec, RecordBytes(slot, kFileRecordSize));
        }
    }
    WriteFileRecords(SecondListFcb, static_cast<unsigned>(first + 1), buffer,
                     static_cast<unsigned>(n));
    PlaceRecords(first, n);
}

} // namespace

bool RecordMatches(const CriteriaConnectives& conn, const CriteriaOperators& op,
                   const FieldList& values, const FieldList& record,
                   std::span<const uint16_t> fields) {
    const int m = std::min<int>({values.count, kMaxCriteria, static_cast<int>(fields.size())});
    bool result = false;
    for (int k = 1; k <= m; ++k) {
        const int field = fields[static_cast<std::size_t>(k - 1)];
        EditText t;
        if (field >= 1 && field <= std::min<int>(record.count, kMaxFields))
            t = record.entry(field).value;
        SelectWord(t, WordSelector[static_cast<std::size_t>(k)]);
        UpcaseText(t);
        BlankIfEmpty(t);
        const EditText& v = values.entry(k).value;
        const auto o = op[static_cast<std::size_t>(k - 1)];
        float a = 0, b = 0;
        const bool r = ReadNumber(t.view(), a) && ReadNumber(v.view(), b)
                           ? CompareNumbers4(a, b, o)
                           : CompareText(t.view(), v.view(), o);
        result = k == 1 ? r : Combine(result, conn[static_cast<std::size_t>(k - 2)], r);
    }
    return result;
}

void PrepareValues(FieldList& values) {
    for (int k = 1; k <= std::min<int>(values.count, kMaxCriteria); ++k) {
        UpcaseText(values.entry(k).value);
        BlankIfEmpty(values.entry(k).value);
    }
}

void FilterRecords(const CriteriaConnectives& conn, const CriteriaOperators& op, FieldList& values,
                   std::span<const uint16_t> fields) {
    PrepareValues(values);
    const int count = std::min<int>(ListHeader.RecordCount(), kMaxRecords);
    int m = 0;
    for (int r = 1; r <= count; ++r) {
        // Blocks are loaded forwards from r, so that each record is read from
        // the file once: the records below r have been dealt with, and a read
        // of one of them would only bring back what the selection dropped.
        if (!RecordResident(r)) {
            LoadRecordBlock(TransferBuffer.data(), r);
            CacheLoadRange(r);
        }
        CurrentRecord = static_cast<uint16_t>(r);
        ReadRecord(LoadBuf);
        if (!RecordMatches(conn, op, values, LoadBuf, fields)) {
            ReleaseRecord(r);
            continue;
        }
        ++m;
        if (m == r) continue;
        // Record m moves down; what place m may still hold is a copy a block
        // load brought in for a record that has been dealt with.
        MoveRecord(r, m);
    }
    for (int k = m + 1; k <= kMaxRecords; ++k) ReleaseRecord(k);
    CutListTo(m);
}

ExtractResult ExtractList(const CriteriaConnectives& conn, const CriteriaOperators& op,
                          FieldList& values, std::span<const uint16_t> fields) {
    ClearScreen();
    ShowCatalogueText(78);
    HideCursor();
    RefreshScreen();
    DataDriveFree();
    CurrentRecord = 1;
    StartRecordCache();
    FilterRecords(conn, op, values, fields);
    ListChanged = 1;

    // The source is let go of on every way out: it was only read, and letting
    // go of it commits nothing. A read of it given up in the critical-error
    // dialogue leaves records unread, so nothing is written then.
    const int m = ListHeader.RecordCount();
    if (FcbTransferAbandoned(ListFcb)) {
        Message(140);
        FcbAbandon(ListFcb);
        return ExtractResult::ReadFailed;
    }
    if (m + 2 > DataDriveFreeCount) {
        Message(36);
        FcbAbandon(ListFcb);
        return ExtractResult::NoRoom;
    }
    if (m == 0) {
        Message(77);
        FcbAbandon(ListFcb);
        return ExtractResult::NoMatch;
    }
    FileStatus created = FileStatus::Failed;
    FcbCreate(SecondListFcb, created);
    if (created != FileStatus::Ok) {
        Message(36);
        FcbAbandon(ListFcb);
        return ExtractResult::CreateFailed;
    }
    SecondListFcb.setRecordSize(kFileRecordSize);
    WriteFileRecords(SecondListFcb, 0, ListHeader.b.data(), 2);

    // Resident records are written by the save; the others go file record to
    // file record, in runs that lie together in the source.
    for (int r = 1; r <= m;) {
        if (RecordResident(r)) {
            MarkRecordChanged(r);
            ++r;
            continue;
        }
        int n = 1;
        while (n < kMaxBlockRecords && r + n <= m && !RecordResident(r + n) &&
               ListHeader.RecordTable(r + n) == ListHeader.RecordTable(r) + n)
            ++n;
        CopyRun(r, n);
        r += n;
    }
    const bool sourceRead = !FcbTransferAbandoned(ListFcb);
    FcbAbandon(ListFcb);
    if (!sourceRead) {
        FcbAbandon(SecondListFcb);
        Message(140);
        return ExtractResult::ReadFailed;
    }

    std::copy_n(SecondListFcb.b.begin(), kFcbCopied, ListFcb.b.begin());
    SetHeaderListName(SecondListName);
    CloseList();
    if (CloseListStatus != FileStatus::Ok) {
        Message(140);
        return ExtractResult::WriteFailed;
    }
    return ExtractResult::Written;
}

} // namespace rx
