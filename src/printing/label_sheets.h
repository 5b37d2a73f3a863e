// Labels laid out on a sheet of labels: where each position of a sheet is,
// the text of each label in its rectangle in a size that fits, and the
// alignment page that shows every label's outline. Measurements in
// millimetres from the page's top-left corner unless said otherwise.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/sheet_template.h"
#include "platform/pdf_sheets.h"

namespace rx {

inline constexpr double kMostSheetOffset = 5.0; // mm either way

// What the user chose for a run on sheets.
struct SheetChoice {
    const SheetTemplate* sheet = nullptr;
    int start = 1;     // the first position used on the first sheet, 1 to LabelsPerSheet
    bool down = false; // positions run down the columns instead of across the rows
    double offsetX = 0, offsetY = 0; // the printer's drift, added to everything printed
};

// One label's lines (CP437) and the record it is made from.
struct SheetLabel {
    int record = 0;
    std::vector<std::string> lines;
};

// A line that could not be printed whole in its label, even in the smallest
// size: its record, its line (1-based) and its text.
struct SheetMisfit {
    int record = 0;
    int line = 0;
    std::string text;
};

struct LabelRectangle {
    double x, y, width, height;
};

// The sheet of that name (any case), or nullptr.
const SheetTemplate* FindSheet(std::string_view name);
int LabelsPerSheet(const SheetTemplate& sheet);
// Position p (1-based, in the order of filling) on the sheet: its column and row (0-based).
void PositionCell(const SheetTemplate& sheet, bool down, int position, int& column, int& row);
// The rectangle of position p as the template gives it, the offset not added.
LabelRectangle PositionRectangle(const SheetTemplate& sheet, bool down, int position);
// Where text may go in a label at that rectangle: inside its margin, and clear
// of the page's edge that office printers cannot print.
LabelRectangle TextArea(const SheetTemplate& sheet, const LabelRectangle& label);
// Sheets a run of count labels takes from the start position on.
int SheetsNeeded(const SheetChoice& choice, int count);

// The run as pages of the sheet's paper: each label's lines left-aligned in
// its text area, in one size per label (shrunk for long lines down to a
// smallest size); a line still too long is cut to what fits and named in
// misfits.
PdfDrawing LayOutSheetLabels(const SheetChoice& choice, const std::vector<SheetLabel>& labels,
                             std::vector<SheetMisfit>& misfits);

// One page with every label's outline, a cross at each label's top-left
// corner, its position number, and the sheet's name and offsets.
PdfDrawing AlignmentPage(const SheetChoice& choice);

// "record 12, line 3: \"...\"", in the text of the screen.
std::string DescribeMisfit(const SheetMisfit& misfit);

} // namespace rx
