// Exchanging lists with other programs: a list written out as CSV or TSV text
// in UTF-8, and a new list made from such a text, exactly as the record forms
// would have written it.
#pragma once

#include <string>
#include <string_view>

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

struct ImportRequest {
    std::string listName; // the new list's name
    char drive = 'B';
    TextFormat format = TextFormat::Csv;
    bool replace = false;  // an existing list of the name is replaced
    bool truncate = false; // over-long names and values are shortened instead of refused
};

struct ImportResult {
    std::string listName; // the name the list is kept under, in capitals
    int records = 0;
    int fields = 0;
    int shortened = 0; // names and values cut by truncate
};

// Makes the list from the text (its first row names the fields). Nothing is
// written unless the whole text fits a list; false then with a one-line reason
// naming the row and column.
bool ImportList(const ImportRequest& request, std::string_view text, ImportResult& result,
                std::string& error);

} // namespace rx
