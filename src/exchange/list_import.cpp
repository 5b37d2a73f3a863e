// ImportList and its steps: CSV or TSV text read with libcsv, checked as the
// forms would take it, and written as a new list through storage.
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
#include "platform/text_encoding.h"
#include "platform/trash.h"
#include "retrieval/key_text.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"
#include "storage/record_transfer.h"

namespace rx {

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

// The first CR or LF of text from on, or npos (one pass, where find_first_of
// would search the set for every character).
std::size_t LineBreakAt(std::string_view text, std::size_t from = 0) {
    const auto at =
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                     text.end(), [](char c) { return c == '\r' || c == '\n'; });
    return at == text.end() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}

void OnField(void* data, std::size_t length, void* state) {
    auto* s = static_cast<ParseState*>(state);
    std::string value(data != nullptr ? static_cast<const char*>(data) : "",
                      data != nullptr ? length : 0);
    if (!s->parsed->lineBreakInValue && LineBreakAt(value) != std::string_view::npos) {
        s->parsed->lineBreakInValue = true;
        s->parsed->lineBreakRow = static_cast<int>(s->parsed->rows.size()) + 1;
        s->parsed->lineBreakColumn = static_cast<int>(s->row.size()) + 1;
    }
    s->row.push_back(std::move(value));
}

void OnRow(int, void* state) {
    auto* s = static_cast<ParseState*>(state);
    const std::size_t width = s->row.size();
    s->parsed->rows.push_back(std::move(s->row));
    s->parsed->lines.push_back(s->rowLine);
    s->parsed->blanks.push_back(false);
    s->row.clear();
    s->row.reserve(width); // the next row is most likely as wide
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

bool ParseText(std::string_view text, TextFormat format, char delimiter, ParsedText& parsed,
               std::string& error) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        error = "out of memory";
        return false;
    }
    csv_set_space_func(&parser, NoSpace);
    if (format == TextFormat::Csv) csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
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
        std::size_t end = LineBreakAt(text, done);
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

// How a cell reads in CP437.
enum class CellText : uint8_t {
    Ok,
    Lacking, // characters code page 437 lacks (left out of out)
    Refused, // a control character or the record's field mark
};

// The CP437 text of a cell, as the record form would hold it. A character with
// no CP437 equivalent is spelled with its letters when transliterate (changed
// is then set), or else left out and the first such one put in lacking.
// Characters the form cannot hold (controls, the field mark) refuse the cell
// with the reason.
CellText ToCp437(std::string_view utf8, bool transliterate, std::string& out, bool& changed,
                 std::string& lacking, std::string& reason) {
    out.clear();
    changed = false;
    lacking.clear();
    const auto storable = [](int b) { return b >= 0x20 && b != kFieldMark; };
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Printable ASCII is the same in code page 437: taken a run at a time.
        std::size_t plain = i;
        while (plain < utf8.size() && utf8[plain] >= 0x20 && utf8[plain] < 0x7F) ++plain;
        if (plain > i) {
            out.append(utf8.substr(i, plain - i));
            i = plain;
            continue;
        }
        const std::size_t at = i;
        const int32_t cp = DecodeUtf8At(utf8, i);
        if (cp < 0) { // the text was checked; a broken sequence stands for itself
            ++i;
            continue;
        }
        const std::string_view typed = utf8.substr(at, i - at);
        // The C1 controls (a Latin-1 file's 80h to 9Fh) are controls too.
        const int b = cp >= 0x80 && cp < 0xA0 ? 0 : UnicodeToCp437(static_cast<char32_t>(cp));
        if (b < 0) {
            std::string spelled;
            if (transliterate && TransliterateToCp437(static_cast<char32_t>(cp), spelled) &&
                std::all_of(spelled.begin(), spelled.end(),
                            [&](char c) { return storable(static_cast<uint8_t>(c)); })) {
                out += spelled;
                changed = true;
            } else if (lacking.empty()) {
                lacking.assign(typed);
            }
            continue;
        }
        if (!storable(b)) {
            reason = b == kFieldMark
                         ? "the character \"" + std::string(typed) + "\" cannot be stored in a list"
                         : "a control character cannot be stored in a list";
            return CellText::Refused;
        }
        out += static_cast<char>(b);
    }
    return lacking.empty() ? CellText::Ok : CellText::Lacking;
}

std::string LackingText(const std::string& lacking) {
    return "the character \"" + lacking + "\" has no equivalent in the list's character set";
}

} // namespace

// ---- The steps of an import ----

namespace {

// Drops the trailing blanks the record form drops from what is typed.
void TrimTrailingBlanks(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

// Whether a cell of the first row is a value rather than a field's name: a
// number or an e-mail address.
bool LooksLikeAValue(std::string_view cell) {
    float number = 0;
    if (ReadNumber(cell, number)) return true;
    const std::size_t at = cell.find('@');
    return at != std::string_view::npos && at > 0 && cell.find('.', at) != std::string_view::npos &&
           cell.find(' ') == std::string_view::npos;
}

constexpr std::string_view kNamesHint =
    "the first row must name the fields; if the file has no such row, give the names with "
    "--names NAME1,NAME2,...";

// The values that hold characters code page 437 lacks: where the first 20 are,
// with the first such character of each, and how many there are.
struct LackingValues {
    static constexpr int kNamed = 20;
    std::vector<std::string> places, characters;
    int count = 0;

    void add(std::string where, std::string character) {
        if (count++ >= kNamed) return;
        places.push_back(std::move(where));
        characters.push_back(std::move(character));
    }
    std::string message() const {
        if (count == 1)
            return places[0] + ": " + LackingText(characters[0]) +
                   " (--transliterate spells it with the list's letters)";
        std::string m = std::to_string(count) +
                        " values hold characters the list's character set lacks "
                        "(--transliterate spells them with its letters): ";
        for (std::size_t i = 0; i < places.size(); ++i)
            m += (i > 0 ? "; " : "") + places[i] + " \"" + characters[i] + "\"";
        if (count > kNamed) m += "; and " + std::to_string(count - kNamed) + " more";
        return m;
    }
};

// How an import reads its cells: the request's rules (--truncate,
// --transliterate, --names), the counts of the result, how a refusal names a
// place, and the values holding characters code page 437 lacks.
struct ImportRules {
    const ImportRequest& request;
    ImportResult& result;
    const ImportPlaces& places;
    LackingValues& lacking;
};

// One field name of the header row at column c, as the field-name form stores it.
bool ReadImportName(std::string_view cell, int c, const ImportRules& rules, std::string& n,
                    std::string& error) {
    const ImportRequest& request = rules.request;
    const bool given = !request.names.empty();
    const std::string where = Where(1, c, "", rules.places);
    if (!given && LooksLikeAValue(cell)) {
        error = where + ": \"" + std::string(cell) +
                "\" is a value, not a field name: " + std::string(kNamesHint);
        return false;
    }
    std::string reason, lacking;
    bool changed = false;
    switch (ToCp437(cell, request.transliterate, n, changed, lacking, reason)) {
    case CellText::Ok:
        break;
    case CellText::Lacking:
        error =
            where + ": " + LackingText(lacking) + " (--transliterate spells it with its letters)";
        return false;
    case CellText::Refused:
        error = where + ": " + reason;
        return false;
    }
    TrimTrailingBlanks(n);
    if (n.empty()) {
        error = where + ": a field needs a name";
        return false;
    }
    if (n.size() > kNameCapacity) {
        if (!request.truncate) {
            error = where + ": the field name \"" + std::string(cell) +
                    "\" is longer than 8 characters (--truncate shortens it)" +
                    (given ? "" : "; " + std::string(kNamesHint));
            return false;
        }
        n.resize(kNameCapacity);
        TrimTrailingBlanks(n);
        if (n.empty()) {
            error = where + ": a field needs a name (its first 8 characters are blank)";
            return false;
        }
        ++rules.result.shortened;
    }
    if (changed) ++rules.result.transliterated;
    for (char& ch : n)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 0x20);
    if (std::any_of(n.begin(), n.end(), [](char ch) { return static_cast<uint8_t>(ch) > 'z'; })) {
        error = where +
                ": a field name holds only characters that can be typed into the field-name form";
        return false;
    }
    return true;
}

// One cell of a record row: its text, row (the header is row 1), column and field.
struct ImportCell {
    std::string_view text;
    int row;
    int column;
    std::string_view field;
};

// One value of a record, as the record form would take it.
bool ReadImportValue(const ImportCell& cell, const ImportRules& rules, std::string& v,
                     std::string& error) {
    // Where the cell is, spelled only for a message.
    const auto where = [&] { return Where(cell.row, cell.column, cell.field, rules.places); };
    std::string reason, lacking;
    bool changed = false;
    switch (ToCp437(cell.text, rules.request.transliterate, v, changed, lacking, reason)) {
    case CellText::Ok:
        break;
    case CellText::Lacking:
        rules.lacking.add(where(), lacking);
        break;
    case CellText::Refused:
        error = where() + ": " + reason;
        return false;
    }
    if (changed) ++rules.result.transliterated;
    TrimTrailingBlanks(v);
    if (v.size() > kValueCapacity) {
        if (!rules.request.truncate) {
            error = where() + ": the value is " + std::to_string(v.size()) +
                    " characters long; a value holds at most 40 (--truncate shortens it)";
            return false;
        }
        v.resize(kValueCapacity);
        TrimTrailingBlanks(v);
        ++rules.result.shortened;
    }
    return true;
}

// A record of used bytes fits the record's room, or with truncate its values
// are cut from the last field backwards until it does.
bool FitImportRecord(std::vector<std::string>& out, std::size_t used, int rowNumber,
                     const ImportRules& rules, std::string& error) {
    if (used <= kRecordFieldRoom) return true;
    if (!rules.request.truncate) {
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
        ++rules.result.shortened;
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
                std::to_string(row.size()) + " values but " +
                (rules.request.names.empty() ? "the first row names " : "--names gives ") +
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

bool CheckImportText(std::string_view text, TextFormat format, ImportRows& rows, std::string& error,
                     char delimiter) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (const int line = InvalidUtf8Line(text); line != 0) {
        error = "line " + std::to_string(line) +
                ": the file is not valid UTF-8 (--encoding windows-1252 or iso-8859-1 reads a "
                "file saved in those)";
        return false;
    }
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        error = "line " + std::to_string(LineOfOffset(text, nul)) + ": a NUL byte";
        return false;
    }
    ParsedText parsed;
    if (!ParseText(text, format, delimiter, parsed, error)) return false;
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

bool ReadImportNames(const ImportRows& rows, const ImportRequest& request, ImportTable& table,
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
        LackingValues none; // a name with such a character is refused at once
        if (!ReadImportName(header[at], c, {request, result, places, none}, table.names[at], error))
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

bool ReadImportValues(const ImportRows& rows, const ImportRequest& request, ImportTable& table,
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
    LackingValues lacking;
    const ImportRules rules{request, result, places, lacking};
    for (int r = 1; r <= records; ++r) {
        if (!ReadImportRecord(rows[static_cast<std::size_t>(r)], r + 1, table.names, rules,
                              table.values[static_cast<std::size_t>(r - 1)], error))
            return false;
    }
    if (lacking.count > 0) {
        error = lacking.message();
        return false;
    }
    return true;
}

TrashKeep::~TrashKeep() {
    if (!name.empty()) DropFromTrash(drive, name);
}

namespace {

// A list under the name: refused, unless it is to be replaced; then it is
// kept in the drive's trash first.
bool KeepTakenList(const ImportRequest& request, const std::string& name, TrashKeep& kept,
                   std::string& error) {
    if (!request.replace) {
        error = "a list " + name + " already exists on " + DriveText(request.drive) +
                " (--replace replaces it)";
        return false;
    }
    kept.drive = request.drive - 'A' + 1;
    return LinkIntoTrash(kept.drive, name + "." + std::string(kListExtension), kept.name, error);
}

} // namespace

bool CreateImportFile(const ImportRequest& request, const std::string& name, TrashKeep& kept,
                      std::string& error) {
    // The list is created at once, over a name that is free or a list's. A
    // name taken otherwise, or a create that fails, is looked for as a list
    // first, so that the refusal is worded as an open words it.
    Fcb& fcb = ListFcb;
    MakeFcb(fcb, request.drive, name, kListExtension);
    FileStatus status = FileStatus::Failed;
    FcbCreate(fcb, status);
    const CreatedOver over = status == FileStatus::Ok ? FcbCreatedOver(fcb) : CreatedOver::Other;
    if (over == CreatedOver::File && !KeepTakenList(request, name, kept, error)) {
        FcbAbandon(fcb);
        return false;
    }
    if (over != CreatedOver::Other) {
        PrepareListFcb(fcb);
        return true;
    }
    if (status == FileStatus::Ok) FcbAbandon(fcb);
    MakeFcb(fcb, request.drive, name, kListExtension);
    FcbOpen(fcb, status);
    if (status == FileStatus::Ok) {
        FcbAbandon(fcb);
        if (!KeepTakenList(request, name, kept, error)) return false;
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
    if (!complete || GivenUpCriticalCode() != kNoCriticalError) {
        FcbAbandon(fcb);
        error = GivenUpCriticalCode() != kNoCriticalError ? CriticalText(drive)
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
    if (!ReadImportNames(rows, request, table, result, error, places) ||
        !ReadImportValues(rows, request, table, result, error, places) ||
        !CreateImportFile(request, name, kept, error) ||
        !WriteImportedList(request.drive, name, table, error))
        return false;
    kept.name.clear(); // the import landed
    result.listName = name;
    result.records = static_cast<int>(table.values.size());
    result.fields = static_cast<int>(table.names.size());
    return true;
}

char DetectDelimiter(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    if (semicolons > commas && semicolons >= tabs) return ';';
    if (tabs > commas && tabs > semicolons) return '\t';
    return ',';
}

bool ImportList(const ImportRequest& request, std::string_view text, ImportResult& result,
                std::string& error) {
    result = {};
    std::string name;
    if (!RequestedListName(request.listName, name, error)) return false;
    if (!ValidDrive(request.drive, error)) return false;
    std::string utf8;
    std::size_t offset = 0;
    if (!ConvertToUtf8(text, request.encoding, utf8, offset)) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%02Xh", static_cast<uint8_t>(text[offset]));
        error = "line " + std::to_string(LineOfOffset(text, offset)) + ": the byte " + byte +
                " is no character of the file's encoding";
        return false;
    }
    const char delimiter = request.delimiter != 0 ? request.delimiter : DetectDelimiter(utf8);
    ImportRows rows;
    if (!CheckImportText(utf8, request.format, rows, error, delimiter)) return false;
    if (request.names.empty()) return ImportRowsAsList(request, rows, {}, result, error);
    // Names given: every row of the file is a record, counted from 1.
    rows.insert(rows.begin(), request.names);
    const ImportPlaces places = [](int row, int column) {
        if (row == 1) return "--names, name " + std::to_string(column);
        const std::string r = "row " + std::to_string(row - 1);
        return column == 0 ? r : r + ", column " + std::to_string(column);
    };
    return ImportRowsAsList(request, rows, places, result, error);
}

} // namespace rx
