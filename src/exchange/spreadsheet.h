// Lists for spreadsheets and programs: an .xlsx workbook (libxlsxwriter)
// whose every cell is text, so postcodes and numbers keep their leading zeros,
// and JSON, an array of one object per record with the field names as keys.
#pragma once

#include <string>

#include "exchange/list_exchange.h"

namespace rx {

// The list as a workbook in file path: one sheet named after the list, a bold
// row of the field names, then one row per record, columns as wide as their
// values. The file appears only when complete.
bool ExportXlsx(const ExportRequest& request, const std::string& path, std::string& error);

// The list as JSON in UTF-8: [{"NAME": "...", ...}, ...], one record a line.
bool ExportJson(const ExportRequest& request, std::string& text, std::string& error);

} // namespace rx
