// Parsing and checking data/sheets.txt, and the sheet table's source.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/sheet_template.h"
#include "data/source_text.h"

namespace rx::data {

// The sheets of path in their order. A missing file gives no sheets; a line
// that cannot be read, a sheet whose labels leave the page or overlap, and a
// name given twice are errors naming the line.
void ReadSheets(const std::filesystem::path& path, Diagnostics& diag,
                std::vector<SheetTemplate>& sheets);

// sheet_templates.cpp: kSheetTemplates and kSheetTemplateCount.
std::string SheetTemplatesSource(const std::vector<SheetTemplate>& sheets);

} // namespace rx::data
