// ExportXlsx and ExportJson.
#include "exchange/spreadsheet.h"

#include <xlsxwriter.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/host_files.h"
#include "platform/shared_library.h"

namespace rx {

namespace {

// libxlsxwriter, opened at the first workbook export (not linked, so that
// the program's start maps none of its libraries): the functions used.
#define ROSTERIX_XLSX_FUNCTIONS(X)                                                                 \
    X(format_set_bold)                                                                             \
    X(format_set_num_format)                                                                       \
    X(lxw_strerror)                                                                                \
    X(workbook_add_format)                                                                         \
    X(workbook_add_worksheet)                                                                      \
    X(workbook_close)                                                                              \
    X(workbook_new)                                                                                \
    X(worksheet_freeze_panes)                                                                      \
    X(worksheet_set_column)                                                                        \
    X(worksheet_write_string)

// One pointer per function in the list above, each null until looked up. decltype takes the type
// from the library's own header, so a call through a pointer is checked like a direct one, yet
// needs no symbol at link time.
struct XlsxLibrary {
#define ROSTERIX_XLSX_MEMBER(name) decltype(&::name) name = nullptr;
    ROSTERIX_XLSX_FUNCTIONS(ROSTERIX_XLSX_MEMBER)
#undef ROSTERIX_XLSX_MEMBER
};

// The library, opened at the first call; nullptr with the reason.
const XlsxLibrary* LoadXlsx(std::string& error) {
    static XlsxLibrary library;
    // Set only once the whole table is filled, so a failed attempt is not remembered and the next
    // export tries again.
    static bool loaded = false;
    if (loaded) return &library;
    void* handle = OpenSharedLibrary(ROSTERIX_XLSXWRITER_SONAME, error);
    if (handle == nullptr) return nullptr;
    // Filled apart from the static table: the lookup macro returns nullptr at the first missing
    // symbol, and library must not be left half filled.
    XlsxLibrary found;
#define ROSTERIX_XLSX_LOOK_UP(name)                                                                \
    found.name = reinterpret_cast<decltype(&::name)>(                                              \
        SharedLibrarySymbol(handle, ROSTERIX_XLSXWRITER_SONAME, #name, error));                    \
    if (found.name == nullptr) return nullptr;
    ROSTERIX_XLSX_FUNCTIONS(ROSTERIX_XLSX_LOOK_UP)
#undef ROSTERIX_XLSX_LOOK_UP
    library = found;
    loaded = true;
    return &library;
}

// The width of a column in characters for its widest text, within what a
// sheet shows well.
double ColumnWidth(std::size_t characters) {
    // Two characters of margin, then held to 6 through 60: a widest text of 3 gives 6, 10 gives 12
    // and 100 gives 60.
    return static_cast<double>(std::clamp<std::size_t>(characters + 2, 6, 60));
}

// Appends utf8 as a quoted JSON string. The quote, the backslash and control bytes are escaped;
// bytes from 80h up pass through, so UTF-8 sequences stay whole.
void AppendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

bool ExportXlsx(const ExportRequest& request, const std::string& path, std::string& error) {
    ListContents table;
    // The list and the library are both obtained before a file is created, so a failure in either
    // leaves nothing to remove.
    if (!ReadListContents(request.listName, request.drive, table, error)) return false;
    const XlsxLibrary* library = LoadXlsx(error);
    if (library == nullptr) return false;
    const XlsxLibrary& xlsx = *library;
    // The workbook is built under a name beside path and renamed at the end, so a failure before
    // the rename leaves a file already at path as it was.
    const std::string temporary = path + ".rosterix-tmp";
    lxw_workbook* workbook = xlsx.workbook_new(temporary.c_str());
    if (workbook == nullptr) {
        error = path + ": cannot be written";
        return false;
    }
    lxw_worksheet* sheet = xlsx.workbook_add_worksheet(workbook, table.name.c_str());
    // Cells are text, and so is what is typed into the columns later.
    lxw_format* text = xlsx.workbook_add_format(workbook);
    xlsx.format_set_num_format(text, "@");
    lxw_format* bold = xlsx.workbook_add_format(workbook);
    xlsx.format_set_bold(bold);
    xlsx.format_set_num_format(bold, "@");
    std::vector<std::size_t> widths(table.names.size(), 0);
    // Writes one cell and records its length in widths, which is why the columns are sized only
    // after the last cell. Row and column count from 0.
    const auto put = [&](std::size_t row, std::size_t column, const std::string& cp437,
                         lxw_format* format) {
        // Each CP437 byte is one character on the sheet.
        widths[column] = std::max(widths[column], cp437.size());
        // An empty value gets no cell of its own; the column's format set below still makes the
        // place text.
        if (cp437.empty()) return;
        xlsx.worksheet_write_string(sheet, static_cast<lxw_row_t>(row),
                                    static_cast<lxw_col_t>(column), Cp437ToUtf8(cp437).c_str(),
                                    format);
    };
    // The names take row 0, so record r lands in row r + 1. A record shorter than the names leaves
    // its last columns empty, and values beyond the names are left out.
    for (std::size_t c = 0; c < table.names.size(); ++c) put(0, c, table.names[c], bold);
    for (std::size_t r = 0; r < table.records.size(); ++r)
        for (std::size_t c = 0; c < table.names.size() && c < table.records[r].size(); ++c)
            put(r + 1, c, table.records[r][c], text);
    for (std::size_t c = 0; c < widths.size(); ++c)
        xlsx.worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                  ColumnWidth(widths[c]), text);
    // Keeps the row of names in view while the records scroll.
    xlsx.worksheet_freeze_panes(sheet, 1, 0);
    // Closing is what writes the file, and it also frees the workbook with its sheet and formats,
    // so none of them may be used after this.
    const lxw_error status = xlsx.workbook_close(workbook);
    if (status != LXW_NO_ERROR) {
        // The outcome of the removal goes to a string of its own, so that error reports why the
        // workbook failed.
        std::string ignored;
        RemoveHostFile(temporary, ignored);
        error = path + ": " + xlsx.lxw_strerror(status);
        return false;
    }
    return RenameHostFile(temporary, path, error);
}

// Builds the JSON in text, which stays untouched if the list cannot be read. A list without
// records gives an empty array, "[" and "]" on two lines.
bool ExportJson(const ExportRequest& request, std::string& text, std::string& error) {
    ListContents table;
    if (!ReadListContents(request.listName, request.drive, table, error)) return false;
    text = "[\n";
    for (std::size_t r = 0; r < table.records.size(); ++r) {
        text += "  {";
        for (std::size_t c = 0; c < table.names.size(); ++c) {
            if (c > 0) text += ", ";
            AppendJsonString(text, Cp437ToUtf8(table.names[c]));
            text += ": ";
            // A record shorter than the names gets "" for the rest, so all objects carry the same
            // keys.
            AppendJsonString(text, c < table.records[r].size() ? Cp437ToUtf8(table.records[r][c])
                                                               : std::string());
        }
        // JSON allows no comma after the last element, so the last record closes without one.
        text += r + 1 < table.records.size() ? "},\n" : "}\n";
    }
    text += "]\n";
    return true;
}

} // namespace rx
