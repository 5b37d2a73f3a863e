// ExportList, ReadListContents and the trash commands: lists written out as CSV
// or TSV text with libcsv, CP437 converted to UTF-8 through the program's
// character table; deleted lists listed and restored. ImportList is in
// list_import.cpp.
#include "exchange/list_exchange.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "exchange/exchange_common.h"
#include "lists/list_name_dialogue.h"
#include "platform/cp437.h"
#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/trash.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"
#include "storage/record_transfer.h"

namespace rx {

namespace {

// ---- Export ----

void AppendCell(std::string& out, std::string_view utf8, TextFormat format) {
    // Only CSV quotes. The import's parser turns quoting off for TSV, so a quote mark in a TSV
    // cell must go out as it is or it would come back doubled.
    const bool quote =
        format == TextFormat::Csv && utf8.find_first_of(",\"\r\n") != std::string_view::npos;
    if (!quote) {
        out += utf8;
        return;
    }
    // The worst case is a cell made up only of quotes: each is doubled and two more enclose the
    // cell. For a"b the buffer has 8 bytes, csv_write reports 6 ("a""b"), and the resize drops the
    // unused tail.
    std::string quoted(utf8.size() * 2 + 2, '\0');
    quoted.resize(csv_write(quoted.data(), quoted.size(), utf8.data(), utf8.size()));
    out += quoted;
}

void AppendRow(std::string& out, const FieldList& list, TextFormat format) {
    // An empty record of one field would be a blank line, which a CSV reader
    // skips: it is written as an empty quoted value. (A TSV of one field reads
    // its blank lines as empty records.)
    if (format == TextFormat::Csv && list.count == 1 && list.entry(1).value.len == 0) {
        out += "\"\"\r\n";
        return;
    }
    // Entries count from 1. The separator goes before each cell but the first, so empty values
    // still keep their columns.
    for (int i = 1; i <= list.count; ++i) {
        if (i > 1) out += format == TextFormat::Csv ? ',' : '\t';
        AppendCell(out, Cp437ToUtf8(list.entry(i).value.view()), format);
    }
    out += format == TextFormat::Csv ? "\r\n" : "\n";
}

} // namespace

namespace {

// Reads the list and hands its row of field names, then each record's values,
// to row. false with a one-line reason when the list cannot be read.
bool ReadListRows(std::string_view listName, char drive,
                  const std::function<void(const FieldList&)>& row, std::string& error) {
    // Must come before the open: it clears the code kept from an earlier command, so the test at
    // the end sees only errors of this read.
    const QuietCriticalErrors quiet;
    std::string name;
    if (!RequestedListName(std::string(listName), name, error)) return false;
    if (!ValidDrive(drive, error)) return false;

    Fcb& fcb = ListFcb;
    MakeFcb(fcb, drive, name, kListExtension);
    FileStatus status = FileStatus::Failed;
    FcbOpen(fcb, status);
    if (status == FileStatus::CriticalError) {
        error = CriticalText(drive);
        return false;
    }
    // The file layer may know why the open was refused (in use, unreadable). An empty text means
    // it knows no such reason, and the list is then reported as missing.
    if (status != FileStatus::Ok) {
        error = RefusalText(name, drive);
        if (error.empty()) error = "there is no list " + name + " on " + DriveText(drive);
        return false;
    }
    PrepareListFcb(fcb);
    ReadListHeader();
    std::array<uint8_t, kFileRecordSize> block{};
    FieldList names{};
    InitialiseFieldList(names, kNameCapacity);
    FieldList values{};
    InitialiseFieldList(values, kValueCapacity);
    const int count = ListHeader.RecordCount();
    // The field names are taken from the list's first record, which is parsed here for its names
    // and read again below for its values. Without a record there is nothing to take names from.
    if (count >= 1) {
        ReadFileRecords(fcb, ListHeader.RecordTable(1), block.data(), 1);
        ParseRecord(block, names, NameLayout, kNameCapacity);
    }
    if (names.count == 0) {
        FcbAbandon(fcb);
        error = "the list " + name + " holds no records, so it has no field names";
        return false;
    }
    row(names);
    // One value entry per field name, so each row handed on has the width of the name row.
    ResetFieldList(values, names.count, kValueCapacity);
    // Records that lie in consecutive file records are read together, up to
    // kMaxBlockRecords at a time.
    std::array<uint8_t, kMaxBlockRecords * kFileRecordSize> run{};
    bool complete = true;
    for (int k = 1; k <= count;) {
        // RecordTable gives the file record that holds record k. With a table of 2, 3, 4, 7 and
        // room for three in a block, the first pass reads 2 to 4 together (n = 3), and the next
        // starts at k = 4 and reads 7 alone. The test k + n <= count comes first so that the table
        // is not consulted past the last record.
        const unsigned first = ListHeader.RecordTable(k);
        int n = 1;
        while (n < kMaxBlockRecords && k + n <= count &&
               ListHeader.RecordTable(k + n) == first + static_cast<unsigned>(n))
            ++n;
        // A short read does not stop the loop, and its rows are still handed on. What row has
        // collected therefore counts only when the function returns true.
        complete &= ReadFileRecords(fcb, first, run.data(), static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i) {
            ParseRecord(ConstRecordBytes(run.data() + static_cast<std::size_t>(i) * kFileRecordSize,
                                         kFileRecordSize),
                        values, ValueLayout, kValueCapacity);
            row(values);
        }
        k += n;
    }
    // The list was only read.
    FcbAbandon(fcb);
    // A critical error is the more exact reason, so it is reported ahead of the shortfall it may
    // have caused.
    if (!complete || GivenUpCriticalCode() != kNoCriticalError) {
        error = GivenUpCriticalCode() != kNoCriticalError
                    ? CriticalText(drive)
                    : "the list " + name + " is shorter than its header says";
        return false;
    }
    return true;
}

} // namespace

bool ExportList(const ExportRequest& request, std::string& text, std::string& error) {
    text.clear();
    // The names arrive as the first row and go through AppendRow like any record, so the heading
    // line needs no code of its own.
    return ReadListRows(
        request.listName, request.drive,
        [&](const FieldList& row) { AppendRow(text, row, request.format); }, error);
}

bool ReadListContents(std::string_view listName, char drive, ListContents& contents,
                      std::string& error) {
    contents = {};
    // ReadListRows keeps its upper-cased name to itself, so the name is worked out here as well
    // for the caller.
    if (!RequestedListName(std::string(listName), contents.name, error)) return false;
    bool first = true;
    return ReadListRows(
        listName, drive,
        [&](const FieldList& row) {
            // The cells stay in CP437, unlike those of an export. The first call brings the field
            // names, each later one a record.
            std::vector<std::string> cells;
            for (int i = 1; i <= row.count; ++i) cells.emplace_back(row.entry(i).value.view());
            if (first)
                contents.names = std::move(cells);
            else
                contents.records.push_back(std::move(cells));
            first = false;
        },
        error);
}

} // namespace rx

namespace rx {

bool TrashListing(char drive, std::string& text, std::string& error) {
    if (!ValidDrive(drive, error)) return false;
    std::vector<TrashEntry> entries;
    // Drives are numbered from 1 here: 'B' - 'A' + 1 = 2. ValidDrive has already limited the
    // result to 1 to 11.
    if (!ListTrash(drive - 'A' + 1, entries, error)) {
        error = NotReadyText(drive);
        return false;
    }
    text.clear();
    if (entries.empty()) {
        text = "The trash of " + DriveText(drive) + " is empty.\n";
        return true;
    }
    text = "Lists in the trash of " + DriveText(drive) + " (the newest last):\n";
    for (const TrashEntry& e : entries) {
        std::string line = e.listName;
        // Pads the name to ten columns so that the next word lines up; a four-letter name gets six
        // blanks. The max keeps a longer name from being cut.
        line.resize(std::max<std::size_t>(line.size(), 10), ' ');
        text += line + (e.replaced ? "replaced " : "deleted ") + e.when + "\n";
    }
    return true;
}

// Works in two stages: the file is first brought back from the trash, then, only under a new name,
// its header is rewritten. A failure in the first stage refuses the restore; one in the second
// only sets warning, because the list is already back.
bool RestoreList(const RestoreRequest& request, std::string& restored, std::string& warning,
                 std::string& error) {
    const QuietCriticalErrors quiet;
    std::string name, target;
    if (!RequestedListName(request.listName, name, error)) return false;
    if (!RequestedListName(request.newName.empty() ? request.listName : request.newName, target,
                           error))
        return false;
    if (!ValidDrive(request.drive, error)) return false;
    const int drive = request.drive - 'A' + 1;
    std::vector<TrashEntry> entries;
    if (!ListTrash(drive, entries, error)) {
        error = NotReadyText(request.drive);
        return false;
    }
    // The newest entries stand last, so the search runs backwards and its first match is the
    // latest list of that name.
    const auto newest = std::find_if(entries.rbegin(), entries.rend(),
                                     [&](const TrashEntry& e) { return e.listName == name; });
    if (newest == entries.rend()) {
        error = "there is no list " + name + " in the trash of " + DriveText(request.drive);
        return false;
    }
    const std::string fileName = target + "." + std::string(kListExtension);
    switch (RestoreFromTrash(drive, newest->fileName, fileName, error)) {
    case RestoreResult::Done:
        break;
    case RestoreResult::NameTaken:
        error = "a list " + target + " already exists on " + DriveText(request.drive) +
                " (--as NAME restores it under another name)";
        return false;
    case RestoreResult::Failed:
        error = "the list cannot be restored: " + error;
        return false;
    }
    restored = target;
    if (target == name) return true;

    // Under a new name the header names the list as a rename does.
    Fcb& fcb = ListFcb;
    MakeFcb(fcb, request.drive, target, kListExtension);
    FileStatus status = FileStatus::Failed;
    FcbOpen(fcb, status);
    // The header is read in before the name is changed, because WriteListHeader writes the whole
    // of it and the other fields must keep their values.
    if (status == FileStatus::Ok) {
        PrepareListFcb(fcb);
        ReadListHeader();
        BlankHeaderListName();
        SetHeaderListName(std::string_view(target));
        WriteListHeader();
        FcbClose(fcb, status);
    }
    // A failed open or close shows in status. The kept critical code also covers errors met while
    // the header was read or written, which those calls do not return here.
    if (status != FileStatus::Ok || GivenUpCriticalCode() != kNoCriticalError)
        warning = "the header of " + target + " still names it " + name;
    return true;
}

} // namespace rx
