// ExportList and ImportList: lists to and from CSV or TSV text, read and written
// with libcsv; CP437 to and from UTF-8 through the program's character table.
#include "exchange/list_exchange.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "entry/create_list.h"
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

// ---- Text conversion ----

// Where the first invalid UTF-8 byte of text lies, as a line number (1-based),
// or 0 when the whole text is valid.
int InvalidUtf8Line(std::string_view text) {
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') ++line;
        if (DecodeUtf8At(text, i) < 0) return line;
    }
    return 0;
}

// ---- Export ----

void AppendCell(std::string& out, std::string_view utf8, TextFormat format) {
    const bool quote =
        format == TextFormat::Csv && utf8.find_first_of(",\"\r\n") != std::string_view::npos;
    if (!quote) {
        out += utf8;
        return;
    }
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
    for (int i = 1; i <= list.count; ++i) {
        if (i > 1) out += format == TextFormat::Csv ? ',' : '\t';
        AppendCell(out, Cp437ToUtf8(list.entry(i).value.view()), format);
    }
    out += format == TextFormat::Csv ? "\r\n" : "\n";
}

// The command line has nobody to answer a critical-error dialogue: every error
// gives up at once (a transfer is abandoned), and its kind is kept for the message.
uint16_t lastCriticalCode = kNoCriticalError;
CriticalAnswer GiveUpAtOnce() {
    lastCriticalCode = CriticalPendingCode;
    return CriticalAnswer::Abandon;
}

struct QuietCriticalErrors {
    QuietCriticalErrors() {
        lastCriticalCode = kNoCriticalError;
        InstallCriticalErrorHandler(GiveUpAtOnce);
    }
    ~QuietCriticalErrors() { InstallCriticalErrorHandler(nullptr); }
    QuietCriticalErrors(const QuietCriticalErrors&) = delete;
    QuietCriticalErrors& operator=(const QuietCriticalErrors&) = delete;
};

std::string DriveText(char drive) {
    return std::string("drive ") + drive + ":";
}

// The reason an open or create of list name on drive was refused, when the file
// layer knows one: another copy of the program holds the list, or the name is
// taken by something that cannot be read as a list. Empty otherwise.
std::string RefusalText(const std::string& name, char drive) {
    switch (LastFileRefusal()) {
    case FileRefusal::InUse:
        return "the list " + name + " on " + DriveText(drive) +
               " is in use by another copy of the program";
    case FileRefusal::Unreadable:
        return name + ".DOC on " + DriveText(drive) + " cannot be read as a list";
    default:
        return {};
    }
}

std::string CriticalText(char drive) {
    switch (static_cast<CriticalCode>(lastCriticalCode)) {
    case CriticalCode::NotReady:
        return DriveText(drive) + " is not ready (its folder is missing or cannot be read)";
    case CriticalCode::WriteProtected:
        return DriveText(drive) + " is write-protected";
    case CriticalCode::ReadFault:
        return DriveText(drive) + " cannot be read";
    case CriticalCode::WriteFault:
        return DriveText(drive) + " cannot be written (full or faulty)";
    default:
        return DriveText(drive) + " has failed";
    }
}

// The list name a request gives, in capitals as list names are kept; false, with
// the reason, when it is not one.
bool RequestedListName(const std::string& given, std::string& name, std::string& error) {
    name = given;
    UpcaseText(std::span(reinterpret_cast<uint8_t*>(name.data()), name.size()));
    if (UsableListName(name)) return true;
    error = "\"" + given + "\" is not a list name (1 to 8 letters, digits or ! $ % ( ) -)";
    return false;
}

bool ValidDrive(char drive, std::string& error) {
    if (drive >= 'A' && drive <= 'K') return true;
    error = std::string("no drive ") + drive + ": (drives are A to K)";
    return false;
}

} // namespace

namespace {

// Reads the list and hands its row of field names, then each record's values,
// to row. false with a one-line reason when the list cannot be read.
bool ReadListRows(std::string_view listName, char drive,
                  const std::function<void(const FieldList&)>& row, std::string& error) {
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
    ResetFieldList(values, names.count, kValueCapacity);
    bool complete = true;
    for (int k = 1; k <= count; ++k) {
        complete &= ReadFileRecords(fcb, ListHeader.RecordTable(k), block.data(), 1);
        ParseRecord(block, values, ValueLayout, kValueCapacity);
        row(values);
    }
    // The list was only read.
    FcbAbandon(fcb);
    if (!complete || lastCriticalCode != kNoCriticalError) {
        error = lastCriticalCode != kNoCriticalError
                    ? CriticalText(drive)
                    : "the list " + name + " is shorter than its header says";
        return false;
    }
    return true;
}

} // namespace

bool ExportList(const ExportRequest& request, std::string& text, std::string& error) {
    text.clear();
    return ReadListRows(
        request.listName, request.drive,
        [&](const FieldList& row) { AppendRow(text, row, request.format); }, error);
}

bool ReadListContents(std::string_view listName, char drive, ListContents& contents,
                      std::string& error) {
    contents = {};
    if (!RequestedListName(std::string(listName), contents.name, error)) return false;
    bool first = true;
    return ReadListRows(
        listName, drive,
        [&](const FieldList& row) {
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

namespace {

// ---- Import ----

struct ParsedText {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;   // line on which each row starts
    std::vector<bool> blanks; // whether the row is a blank line of a TSV
    bool lineBreakInValue = false;
    int lineBreakRow = 0, lineBreakColumn = 0;
};

struct ParseState {
    ParsedText* parsed;
    std::vector<std::string> row;
    int line = 1;    // the line the parser has reached
    int rowLine = 1; // the line the current row started on
};

void OnField(void* data, std::size_t length, void* state) {
    auto* s = static_cast<ParseState*>(state);
    std::string value(data != nullptr ? static_cast<const char*>(data) : "",
                      data != nullptr ? length : 0);
    if (value.find_first_of("\r\n") != std::string::npos && !s->parsed->lineBreakInValue) {
        s->parsed->lineBreakInValue = true;
        s->parsed->lineBreakRow = static_cast<int>(s->parsed->rows.size()) + 1;
        s->parsed->lineBreakColumn = static_cast<int>(s->row.size()) + 1;
    }
    s->row.push_back(std::move(value));
}

void OnRow(int, void* state) {
    auto* s = static_cast<ParseState*>(state);
    s->parsed->rows.push_back(std::move(s->row));
    s->parsed->lines.push_back(s->rowLine);
    s->parsed->blanks.push_back(false);
    s->row.clear();
}

int NoSpace(unsigned char) {
    return 0;
}

int LineOfOffset(std::string_view text, std::size_t offset) {
    return 1 +
           static_cast<int>(std::count(
               text.begin(),
               text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size())), '\n'));
}

bool ParseText(std::string_view text, TextFormat format, ParsedText& parsed, std::string& error) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        error = "out of memory";
        return false;
    }
    csv_set_space_func(&parser, NoSpace);
    if (format == TextFormat::Tsv) {
        csv_set_delim(&parser, CSV_TAB);
        // TSV has no quoting: a quote is an ordinary character.
        csv_set_quote(&parser, '\0');
    }
    ParseState state{&parsed, {}, 1, 1};
    // Rows are fed a line at a time (up to a CR LF, an LF or a CR) so that each
    // row knows the line it began on. The parser passes over blank lines; in a
    // TSV, which cannot quote, they are kept as rows of one empty value.
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        std::size_t end = text.find_first_of("\r\n", done);
        if (end == std::string_view::npos)
            end = text.size();
        else
            end += text.substr(end, 2) == "\r\n" ? 2 : 1;
        if (state.row.empty()) state.rowLine = state.line;
        if (format == TextFormat::Tsv && state.row.empty() &&
            text.find_first_not_of("\r\n", done) >= end) {
            parsed.rows.push_back({std::string()});
            parsed.lines.push_back(state.line);
            parsed.blanks.push_back(true);
        }
        const std::size_t taken =
            csv_parse(&parser, text.data() + done, end - done, OnField, OnRow, &state);
        if (taken != end - done) {
            ok = false;
            error = "line " + std::to_string(LineOfOffset(text, done + taken)) +
                    ": not well-formed " + (format == TextFormat::Csv ? "CSV" : "TSV") +
                    " (a quote out of place)";
            break;
        }
        done = end;
        ++state.line;
    }
    if (ok && csv_fini(&parser, OnField, OnRow, &state) != 0) {
        ok = false;
        error = "line " + std::to_string(LineOfOffset(text, text.size())) +
                ": not well-formed CSV (a quoted value is not closed)";
    }
    csv_free(&parser);
    return ok;
}

std::string Where(int row, int column, std::string_view field, const ImportPlaces& places = {}) {
    // A message about a whole record names no column to places.
    std::string w = places ? places(row, row > 1 && field.empty() ? 0 : column)
                           : "row " + std::to_string(row) + ", column " + std::to_string(column);
    if (!field.empty()) w += " (" + std::string(field) + ")";
    return w;
}

// The CP437 text of a cell, as the record form would hold it. Characters the
// form cannot hold (controls, the record's field mark) or with no CP437
// equivalent give false and the reason.
bool ToCp437(std::string_view utf8, std::string& out, std::string& reason) {
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        const int32_t cp = DecodeUtf8At(utf8, i);
        const int b = cp < 0 ? -1 : UnicodeToCp437(static_cast<char32_t>(cp));
        if (b < 0) {
            reason = "the character \"" + std::string(utf8.substr(at, i - at)) +
                     "\" has no equivalent in the list's character set";
            return false;
        }
        if (b < 0x20 || b == kFieldMark) {
            reason = b == kFieldMark ? "the character \"" + std::string(utf8.substr(at, i - at)) +
                                           "\" cannot be stored in a list"
                                     : "a control character cannot be stored in a list";
            return false;
        }
        out += static_cast<char>(b);
    }
    return true;
}

} // namespace

// ---- The steps of an import ----

namespace {

// How an import reads its cells: whether over-long names and values are cut
// (--truncate), how many were, and how a refusal names a place.
struct ImportRules {
    bool truncate;
    int& shortened;
    const ImportPlaces& places;
};

// Drops the trailing blanks the record form drops from what is typed.
void TrimTrailingBlanks(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

// One field name of the header row at column c, as the field-name form stores it.
bool ReadImportName(std::string_view cell, int c, const ImportRules& rules, std::string& n,
                    std::string& error) {
    std::string reason;
    if (!ToCp437(cell, n, reason)) {
        error = Where(1, c, "", rules.places) + ": " + reason;
        return false;
    }
    TrimTrailingBlanks(n);
    if (n.empty()) {
        error = Where(1, c, "", rules.places) + ": a field needs a name";
        return false;
    }
    if (n.size() > kNameCapacity) {
        if (!rules.truncate) {
            error = Where(1, c, "", rules.places) + ": the field name \"" + std::string(cell) +
                    "\" is longer than 8 characters (--truncate shortens it)";
            return false;
        }
        n.resize(kNameCapacity);
        TrimTrailingBlanks(n);
        if (n.empty()) {
            error = Where(1, c, "", rules.places) +
                    ": a field needs a name (its first 8 characters are blank)";
            return false;
        }
        ++rules.shortened;
    }
    for (char& ch : n)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 0x20);
    if (std::any_of(n.begin(), n.end(), [](char ch) { return static_cast<uint8_t>(ch) > 'z'; })) {
        error = Where(1, c, "", rules.places) +
                ": a field name holds only characters that can be typed into the field-name form";
        return false;
    }
    return true;
}

// One value at (rowNumber, c), as the record form would take it.
// One cell of a record row: its text, row (the header is row 1), column and field.
struct ImportCell {
    std::string_view text;
    int row;
    int column;
    std::string_view field;
};

bool ReadImportValue(const ImportCell& cell, const ImportRules& rules, std::string& v,
                     std::string& error) {
    const int rowNumber = cell.row;
    const int c = cell.column;
    const std::string_view fieldName = cell.field;
    std::string reason;
    if (!ToCp437(cell.text, v, reason)) {
        error = Where(rowNumber, c, fieldName, rules.places) + ": " + reason;
        return false;
    }
    TrimTrailingBlanks(v);
    if (v.size() > kValueCapacity) {
        if (!rules.truncate) {
            error = Where(rowNumber, c, fieldName, rules.places) + ": the value is " +
                    std::to_string(v.size()) +
                    " characters long; a value holds at most 40 (--truncate shortens it)";
            return false;
        }
        v.resize(kValueCapacity);
        TrimTrailingBlanks(v);
        ++rules.shortened;
    }
    return true;
}

// A record of used bytes fits the record's room, or with truncate its values
// are cut from the last field backwards until it does.
bool FitImportRecord(std::vector<std::string>& out, std::size_t used, int rowNumber,
                     const ImportRules& rules, std::string& error) {
    if (used <= kRecordFieldRoom) return true;
    if (!rules.truncate) {
        error = Where(rowNumber, 1, "", rules.places) + ": the record needs " +
                std::to_string(used) + " bytes; a record holds at most " +
                std::to_string(kRecordFieldRoom) + " (--truncate shortens its values)";
        return false;
    }
    for (int c = static_cast<int>(out.size()); c >= 1 && used > kRecordFieldRoom; --c) {
        std::string& v = out[static_cast<std::size_t>(c - 1)];
        const std::size_t cut = std::min(v.size(), used - kRecordFieldRoom);
        if (cut == 0) continue;
        v.resize(v.size() - cut);
        used -= cut;
        while (!v.empty() && v.back() == ' ') {
            v.pop_back();
            --used;
        }
        ++rules.shortened;
    }
    return true;
}

// The values of one row (rowNumber counts the header as 1) under the names.
bool ReadImportRecord(const std::vector<std::string>& row, int rowNumber,
                      const std::vector<std::string>& names, const ImportRules& rules,
                      std::vector<std::string>& out, std::string& error) {
    const int fields = static_cast<int>(names.size());
    if (static_cast<int>(row.size()) > fields) {
        error = Where(rowNumber, fields + 1, "", rules.places) + ": the row has " +
                std::to_string(row.size()) + " values but the first row names " +
                std::to_string(fields) + " fields";
        return false;
    }
    out.assign(static_cast<std::size_t>(fields), std::string());
    std::size_t used = 0;
    for (int c = 1; c <= fields; ++c) {
        const std::string_view fieldName = names[static_cast<std::size_t>(c - 1)];
        std::string& v = out[static_cast<std::size_t>(c - 1)];
        if (c <= static_cast<int>(row.size()) &&
            !ReadImportValue({row[static_cast<std::size_t>(c - 1)], rowNumber, c, fieldName}, rules,
                             v, error))
            return false;
        used += std::size_t{kPairMarks} + fieldName.size() + v.size();
    }
    return FitImportRecord(out, used, rowNumber, rules, error);
}

} // namespace

bool CheckImportText(std::string_view text, TextFormat format, ImportRows& rows,
                     std::string& error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (const int line = InvalidUtf8Line(text); line != 0) {
        error = "line " + std::to_string(line) + ": the file is not valid UTF-8";
        return false;
    }
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        error = "line " + std::to_string(LineOfOffset(text, nul)) + ": a NUL byte";
        return false;
    }
    ParsedText parsed;
    if (!ParseText(text, format, parsed, error)) return false;
    if (parsed.lineBreakInValue) {
        error = Where(parsed.lineBreakRow, parsed.lineBreakColumn, "") +
                ": a value cannot hold a line break";
        return false;
    }
    // Blank lines are skipped, but for the records of a TSV of one field.
    const std::size_t first = static_cast<std::size_t>(
        std::find(parsed.blanks.begin(), parsed.blanks.end(), false) - parsed.blanks.begin());
    const bool keepBlanks = first < parsed.rows.size() && parsed.rows[first].size() == 1;
    for (std::size_t i = parsed.rows.size(); i-- > 0;) {
        if (!parsed.blanks[i] || (keepBlanks && i > first)) continue;
        const auto at = static_cast<std::ptrdiff_t>(i);
        parsed.rows.erase(parsed.rows.begin() + at);
        parsed.lines.erase(parsed.lines.begin() + at);
        parsed.blanks.erase(parsed.blanks.begin() + at);
    }
    if (parsed.rows.empty()) {
        error = "the file is empty: its first row must name the fields";
        return false;
    }
    rows = std::move(parsed.rows);
    return true;
}

bool ReadImportNames(const ImportRows& rows, bool truncate, ImportTable& table,
                     ImportResult& result, std::string& error, const ImportPlaces& places) {
    const std::vector<std::string>& header = rows[0];
    const int fields = static_cast<int>(header.size());
    if (fields > kMaxFields) {
        error = Where(1, kMaxFields + 1, "", places) +
                ": a list has at most 10 fields, the file names " + std::to_string(fields);
        return false;
    }
    table.names.assign(header.size(), std::string());
    for (int c = 1; c <= fields; ++c) {
        const auto at = static_cast<std::size_t>(c - 1);
        if (!ReadImportName(header[at], c, {truncate, result.shortened, places}, table.names[at],
                            error))
            return false;
        // Pickers, selection and the header row could not tell two alike apart.
        const auto same =
            std::find(table.names.begin(), table.names.begin() + (c - 1), table.names[at]);
        if (same != table.names.begin() + (c - 1)) {
            error = Where(1, c, "", places) + ": the field name \"" + table.names[at] +
                    "\" is that of column " + std::to_string(same - table.names.begin() + 1) +
                    "; give each field a name of its own";
            return false;
        }
    }
    return true;
}

bool ReadImportValues(const ImportRows& rows, bool truncate, ImportTable& table,
                      ImportResult& result, std::string& error, const ImportPlaces& places) {
    const int records = static_cast<int>(rows.size()) - 1;
    if (records == 0) {
        error = "the file holds no records: a list without records cannot be opened";
        return false;
    }
    if (records > kMaxRecords) {
        error = Where(kMaxRecords + 2, 1, "", places) +
                ": a list holds at most 254 records, the file has " + std::to_string(records);
        return false;
    }
    table.values.assign(static_cast<std::size_t>(records), {});
    for (int r = 1; r <= records; ++r) {
        if (!ReadImportRecord(rows[static_cast<std::size_t>(r)], r + 1, table.names,
                              {truncate, result.shortened, places},
                              table.values[static_cast<std::size_t>(r - 1)], error))
            return false;
    }
    return true;
}

TrashKeep::~TrashKeep() {
    if (!name.empty()) DropFromTrash(drive, name);
}

bool CreateImportFile(const ImportRequest& request, const std::string& name, TrashKeep& kept,
                      std::string& error) {
    // Refused when the name is taken, unless the list is to be replaced.
    Fcb& fcb = ListFcb;
    MakeFcb(fcb, request.drive, name, kListExtension);
    FileStatus status = FileStatus::Failed;
    FcbOpen(fcb, status);
    if (status == FileStatus::Ok) {
        FcbAbandon(fcb);
        if (!request.replace) {
            error = "a list " + name + " already exists on " + DriveText(request.drive) +
                    " (--replace replaces it)";
            return false;
        }
        kept.drive = request.drive - 'A' + 1;
        if (!LinkIntoTrash(kept.drive, name + "." + std::string(kListExtension), kept.name, error))
            return false;
    } else if (status == FileStatus::CriticalError) {
        error = CriticalText(request.drive);
        return false;
    } else if (error = RefusalText(name, request.drive); !error.empty()) {
        return false;
    }
    MakeFcb(fcb, request.drive, name, kListExtension);
    FcbCreate(fcb, status);
    if (status != FileStatus::Ok) {
        if (status == FileStatus::CriticalError)
            error = CriticalText(request.drive);
        else if (error = RefusalText(name, request.drive); error.empty())
            error = "the list " + name + " cannot be created on " + DriveText(request.drive);
        return false;
    }
    PrepareListFcb(fcb);
    return true;
}

bool WriteImportedList(char drive, const std::string& name, const ImportTable& table,
                       std::string& error) {
    Fcb& fcb = ListFcb;
    const int records = static_cast<int>(table.values.size());
    const int fields = static_cast<int>(table.names.size());
    // The header as creating a list and saving its records leaves it.
    InitListHeader();
    SetHeaderListName(std::string_view(name));
    PutHeaderDate(HeaderOffset::Created);
    PutHeaderDate(HeaderOffset::Updated);
    SetSavedLayout(records);
    // Records are formatted under the names of the list, as every record is.
    InitialiseFieldList(NameMap, kNameCapacity);
    ResetFieldList(NameMap, fields, kNameCapacity);
    for (int c = 1; c <= fields; ++c)
        NameMap.entry(c).set(table.names[static_cast<std::size_t>(c - 1)]);
    FieldList record{};
    InitialiseFieldList(record, kValueCapacity);
    ResetFieldList(record, fields, kValueCapacity);
    // The records go to the file in blocks of kMaxBlockRecords, record k at
    // file record k + 1.
    std::array<uint8_t, kMaxBlockRecords * kFileRecordSize> block{};
    bool complete = true;
    for (int first = 1; first <= records; first += kMaxBlockRecords) {
        const int count = std::min(kMaxBlockRecords, records - first + 1);
        for (int i = 0; i < count; ++i) {
            const std::vector<std::string>& values =
                table.values[static_cast<std::size_t>(first + i - 1)];
            for (int c = 1; c <= fields; ++c)
                record.entry(c).set(values[static_cast<std::size_t>(c - 1)]);
            FormatRecord(record,
                         RecordBytes(block.data() + static_cast<std::size_t>(i) * kFileRecordSize,
                                     kFileRecordSize));
        }
        complete &= WriteFileRecords(fcb, static_cast<unsigned>(first + 1), block.data(),
                                     static_cast<unsigned>(count));
    }
    WriteListHeader();
    complete &= ListFcb.randomRecord() == 2;
    ClearFieldList(NameMap);
    if (!complete || lastCriticalCode != kNoCriticalError) {
        FcbAbandon(fcb);
        error = lastCriticalCode != kNoCriticalError ? CriticalText(drive)
                                                     : "the list could not be written";
        return false;
    }
    FileStatus status = FileStatus::Failed;
    FcbClose(fcb, status);
    if (status != FileStatus::Ok) {
        error = status == FileStatus::CriticalError ? CriticalText(drive)
                                                    : "the list could not be saved";
        return false;
    }
    return true;
}

bool ImportRowsAsList(const ImportRequest& request, const ImportRows& rows,
                      const ImportPlaces& places, ImportResult& result, std::string& error) {
    const QuietCriticalErrors quiet;
    result = {};
    std::string name;
    if (!RequestedListName(request.listName, name, error)) return false;
    if (!ValidDrive(request.drive, error)) return false;
    ImportTable table;
    TrashKeep kept; // the list replaced stays in the drive's trash, unless the import fails
    if (!ReadImportNames(rows, request.truncate, table, result, error, places) ||
        !ReadImportValues(rows, request.truncate, table, result, error, places) ||
        !CreateImportFile(request, name, kept, error) ||
        !WriteImportedList(request.drive, name, table, error))
        return false;
    kept.name.clear(); // the import landed
    result.listName = name;
    result.records = static_cast<int>(table.values.size());
    result.fields = static_cast<int>(table.names.size());
    return true;
}

bool ImportList(const ImportRequest& request, std::string_view text, ImportResult& result,
                std::string& error) {
    result = {};
    std::string name;
    if (!RequestedListName(request.listName, name, error)) return false;
    if (!ValidDrive(request.drive, error)) return false;
    ImportRows rows;
    return CheckImportText(text, request.format, rows, error) &&
           ImportRowsAsList(request, rows, {}, result, error);
}

} // namespace rx

namespace rx {

bool TrashListing(char drive, std::string& text, std::string& error) {
    if (!ValidDrive(drive, error)) return false;
    std::vector<TrashEntry> entries;
    if (!ListTrash(drive - 'A' + 1, entries, error)) return false;
    text.clear();
    if (entries.empty()) {
        text = "The trash of " + DriveText(drive) + " is empty.\n";
        return true;
    }
    text = "Lists in the trash of " + DriveText(drive) + " (the newest last):\n";
    for (const TrashEntry& e : entries) {
        std::string line = e.listName;
        line.resize(std::max<std::size_t>(line.size(), 10), ' ');
        text += line + "deleted " + e.when + "\n";
    }
    return true;
}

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
    if (!ListTrash(drive, entries, error)) return false;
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
    if (status == FileStatus::Ok) {
        PrepareListFcb(fcb);
        ReadListHeader();
        std::fill_n(ListHeader.b.begin() + HeaderOffset::ListName, 8, uint8_t{' '});
        std::copy(target.begin(), target.end(), ListHeader.b.begin() + HeaderOffset::ListName);
        WriteListHeader();
        FcbClose(fcb, status);
    }
    if (status != FileStatus::Ok || lastCriticalCode != kNoCriticalError)
        warning = "the header of " + target + " still names it " + name;
    return true;
}

} // namespace rx
