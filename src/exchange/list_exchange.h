// Exchanging lists with other programs: a list written out as CSV or TSV text
// in UTF-8, and a new list made from such a text, exactly as the record forms
// would have written it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"

namespace rx {

enum class TextFormat : uint8_t { Csv, Tsv };

struct ExportRequest {
    std::string listName; // as typed; upper-cased before it is looked for
    char drive = 'B';     // drive letter of the list
    TextFormat format = TextFormat::Csv;
};

// The list as text: a row of the field names, then one row per record in record
// order, CP437 converted to UTF-8, lines ended by CR LF as RFC 4180 asks (TSV
// ends them with LF). false with a one-line reason when the list cannot be read.
bool ExportList(const ExportRequest& request, std::string& text, std::string& error);

// A list's field names and its records' values, as CP437 text in record order.
struct ListContents {
    std::string name; // the list's name, in capitals
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> records;
};
// Reads list listName (upper-cased) on drive without the screen; false with a
// one-line reason as ExportList gives it.
bool ReadListContents(std::string_view listName, char drive, ListContents& contents,
                      std::string& error);

struct ImportRequest {
    std::string listName; // the new list's name
    char drive = 'B';
    TextFormat format = TextFormat::Csv;
    bool replace = false;  // an existing list of the name is replaced
    bool truncate = false; // over-long names and values are shortened instead of refused
    // Characters code page 437 lacks are spelled with its letters (Ł as L, € as
    // EUR) instead of refused.
    bool transliterate = false;
    char delimiter = 0; // CSV: ',', ';' or '\t'; 0: the one the first row uses most
    TextEncoding encoding = TextEncoding::Utf8;
    // The field names, when the file has no row of them: every row is a record.
    std::vector<std::string> names;
};

struct ImportResult {
    std::string listName; // the name the list is kept under, in capitals
    int records = 0;
    int fields = 0;
    int shortened = 0;      // names and values cut by truncate
    int transliterated = 0; // names and values spelled otherwise by transliterate
};

// Makes the list from the text (its first row names the fields). Nothing is
// written unless the whole text fits a list; false then with a one-line reason
// naming the row and column.
bool ImportList(const ImportRequest& request, std::string_view text, ImportResult& result,
                std::string& error);

// ---- The steps of ImportList, for an import of another text format ----
// Each step gives false with a one-line reason; nothing is written before the
// last two.

// Rows of cells in UTF-8; the first row names the fields.
using ImportRows = std::vector<std::vector<std::string>>;

// The names and values of a list to be made, in CP437 as the forms hold them.
struct ImportTable {
    std::vector<std::string> names;               // upper-cased, 1 to 8 characters
    std::vector<std::vector<std::string>> values; // one per record, one value per name
};

// 1. The text is UTF-8 without NUL bytes (a byte-order mark is dropped), well
// formed in its format (a CSV's values separated by delimiter), with no line
// break inside a value, and not empty.
bool CheckImportText(std::string_view text, TextFormat format, ImportRows& rows, std::string& error,
                     char delimiter = ',');
// The delimiter of a CSV: comma, semicolon or tab, whichever the first row
// holds most of outside quotes; a comma when it holds none.
char DetectDelimiter(std::string_view text);
// How the messages of steps 2 and 3 name a place of the rows (row 1 the names,
// column 1 the first field, column 0 a whole record); without it, "row R, column C".
using ImportPlaces = std::function<std::string(int row, int column)>;

// 2. The field names of the first row, as the field-name form stores them
// (request.truncate, request.transliterate). A first row that holds a value
// (a number, an e-mail address, more than 8 characters) is refused with a
// pointer to --names, unless request.names gave that row.
bool ReadImportNames(const ImportRows& rows, const ImportRequest& request, ImportTable& table,
                     ImportResult& result, std::string& error, const ImportPlaces& places = {});
// 3. The values of the other rows, as the record form would take them; each
// record fits a list record. Without request.transliterate, the refusal of
// characters code page 437 lacks names every value that holds one (the first
// 20, then how many more).
bool ReadImportValues(const ImportRows& rows, const ImportRequest& request, ImportTable& table,
                      ImportResult& result, std::string& error, const ImportPlaces& places = {});
// A copy of a list an import replaces, kept in the trash of its drive; the
// destructor takes it out again unless name was cleared (the import landed).
struct TrashKeep {
    int drive = 0;
    std::string name; // in the trash folder; empty: nothing kept
    TrashKeep() = default;
    TrashKeep(const TrashKeep&) = delete;
    TrashKeep& operator=(const TrashKeep&) = delete;
    ~TrashKeep();
};

// 4. The list file created in ListFcb: refused when the name is taken, unless
// request.replace, when the list replaced is kept in the trash (kept).
bool CreateImportFile(const ImportRequest& request, const std::string& name, TrashKeep& kept,
                      std::string& error);
// 5. The header and the records written and the list closed, as creating the
// list and saving its records would leave it.
bool WriteImportedList(char drive, const std::string& name, const ImportTable& table,
                       std::string& error);

// The lists in the trash of drive (a letter), as lines for the shell: the
// list's name and when it went, the newest last.
bool TrashListing(char drive, std::string& text, std::string& error);

struct RestoreRequest {
    std::string listName; // the list in the trash; the newest of that name is restored
    std::string newName;  // the name it comes back under; empty: its own
    char drive = 'B';
};

// Puts a list of the trash back on its drive, refusing a name in use.
// restored: the name it is kept under; warning: set when it came back but its
// header could not be given the new name.
bool RestoreList(const RestoreRequest& request, std::string& restored, std::string& warning,
                 std::string& error);

// Steps 2 to 5 for rows read from any format: the list named by request is
// made from them whole, or not at all.
bool ImportRowsAsList(const ImportRequest& request, const ImportRows& rows,
                      const ImportPlaces& places, ImportResult& result, std::string& error);

} // namespace rx
