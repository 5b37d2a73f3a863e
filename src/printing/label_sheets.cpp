// The layout of labels on sheets of labels.
#include "printing/label_sheets.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace rx {

namespace {

// Template, label and offset values stay in millimetres until Pt turns them into points, at 72
// points to 25.4 mm; sizes, character widths and line heights are in points from the start.
// Convert a value once, just before it goes into the drawing.
constexpr double kPointsPerMm = 72.0 / 25.4;
// Text keeps this far inside its label's edges, and this far from the page's
// edges, which most office printers cannot print.
constexpr double kLabelMargin = 2.0;
constexpr double kPrinterEdge = 5.0;
// Font sizes, in points: the largest a label gets, the smallest a long line
// is shrunk to; a line is 1.2 sizes high.
constexpr double kLargestSize = 11.0;
constexpr double kSmallestSize = 6.0;
constexpr double kLineSpacing = 1.2;

// A label 63.5 mm wide comes to 63.5 * 72 / 25.4 = 180 points.
double Pt(double mm) {
    return mm * kPointsPerMm;
}

// Sets only the paper's size. Pages are added by the callers, so a run without labels stays a
// drawing without pages.
PdfDrawing EmptyDrawing(const SheetTemplate& sheet) {
    PdfDrawing drawing;
    drawing.width = Pt(SheetPaperWidth(sheet.paper));
    drawing.height = Pt(SheetPaperHeight(sheet.paper));
    return drawing;
}

// How many characters of a line fit across width points at size.
std::size_t CharactersFitting(double width, double size) {
    const double advance = kPdfCharacterAdvance * size;
    // The 1e-9 matters when the size was shrunk to fit the longest line exactly: the division may
    // then give 39.9999999 instead of 40, and truncation would cut a character that fits. An
    // advance of 0, from a text area without height, would otherwise be a division by zero.
    return advance <= 0 ? 0 : static_cast<std::size_t>(width / advance + 1e-9);
}

// Picks one size for the whole label, centres the block of lines vertically and then places each
// line by its baseline. The text area is worked out before the offset is added, so a change of
// offset moves the text but never changes its size or where it is cut.
void PlaceLabel(const SheetChoice& choice, const LabelRectangle& cell, const SheetLabel& label,
                PdfDrawnPage& page, std::vector<SheetMisfit>& misfits) {
    const LabelRectangle area = TextArea(*choice.sheet, cell);
    const double width = Pt(area.width);
    const double height = Pt(area.height);
    // At least 1, because the height is divided by it; a label without lines then simply adds no
    // text.
    const std::size_t lines = std::max<std::size_t>(label.lines.size(), 1);
    // The size the label's height allows, then smaller for its longest line.
    const double tallest = std::min(kLargestSize, height / (kLineSpacing * lines));
    std::size_t longest = 0;
    for (const std::string& line : label.lines) longest = std::max(longest, line.size());
    double size = tallest;
    if (longest > 0) size = std::min(size, width / (kPdfCharacterAdvance * longest));
    // Shrinking for width stops at kSmallestSize, and a line still too long is cut below. The
    // floor is the smaller of that and tallest: six lines in 30 points of height allow only 30 /
    // 7.2 = 4.2 points, and raising them to 6 would push the block out of its area.
    size = std::max(size, std::min(tallest, kSmallestSize));
    // The block of lines in the middle of the area, from its top.
    const double lineHeight = kLineSpacing * size;
    const double blockTop = Pt(area.y + choice.offsetY) + (height - lineHeight * lines) / 2;
    const double x = Pt(area.x + choice.offsetX);
    const std::size_t fitting = CharactersFitting(width, size);
    for (std::size_t i = 0; i < label.lines.size(); ++i) {
        std::string text = label.lines[i];
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // A blank line prints nothing but keeps its place, since the baseline is counted from i;
        // the lines after it do not move up.
        if (text.empty()) continue;
        if (text.size() > fitting) {
            // Recorded before the cut, so that the misfit carries the whole text.
            misfits.push_back({label.record, static_cast<int>(i + 1), text});
            text.resize(fitting);
        }
        // The baseline where the font's ascent and descent sit evenly in the line.
        const double baseline = blockTop + lineHeight * static_cast<double>(i) +
                                (lineHeight + (kPdfFontAscent - kPdfFontDescent) * size) / 2;
        page.texts.push_back({x, baseline, size, text});
    }
}

} // namespace

const SheetTemplate* FindSheet(std::string_view name) {
    for (int i = 0; i < kSheetTemplateCount; ++i) {
        const std::string_view candidate = kSheetTemplates[i].name;
        // Equal lengths also keep candidate[k] within bounds in the loop below.
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(candidate[k])) ==
                   std::toupper(static_cast<unsigned char>(name[k]));
        if (same) return &kSheetTemplates[i];
    }
    return nullptr;
}

int LabelsPerSheet(const SheetTemplate& sheet) {
    return sheet.columns * sheet.rows;
}

void PositionCell(const SheetTemplate& sheet, bool down, int position, int& column, int& row) {
    // A position out of range is pulled to the nearest end of the sheet. The sheet needs at least
    // one label, as std::clamp requires its upper limit not to be below its lower one. With 3
    // columns and 8 rows, position 10 has index 9: row 3, column 0 when filling across, but column
    // 1, row 1 when filling down.
    const int index = std::clamp(position, 1, LabelsPerSheet(sheet)) - 1;
    if (down) {
        column = index / sheet.rows;
        row = index % sheet.rows;
    } else {
        row = index / sheet.columns;
        column = index % sheet.columns;
    }
}

LabelRectangle PositionRectangle(const SheetTemplate& sheet, bool down, int position) {
    int column = 0, row = 0;
    PositionCell(sheet, down, position, column, row);
    // The pitch runs from one label's edge to the same edge of the next, so it includes the gap
    // between labels; the width and height do not.
    return {sheet.left + column * sheet.pitchX, sheet.top + row * sheet.pitchY, sheet.width,
            sheet.height};
}

LabelRectangle TextArea(const SheetTemplate& sheet, const LabelRectangle& label) {
    const double left = std::max(label.x + kLabelMargin, kPrinterEdge);
    const double top = std::max(label.y + kLabelMargin, kPrinterEdge);
    const double right =
        std::min(label.x + label.width - kLabelMargin, SheetPaperWidth(sheet.paper) - kPrinterEdge);
    const double bottom = std::min(label.y + label.height - kLabelMargin,
                                   SheetPaperHeight(sheet.paper) - kPrinterEdge);
    // A label smaller than its margins gets an area of size 0, not a negative one. A label 38 mm
    // wide at x = 0 has its text from 5 (the printer's edge) to 36, which is 31 mm; one at x = 20
    // has it from 22 to 56, which is 34 mm.
    return {left, top, std::max(right - left, 0.0), std::max(bottom - top, 0.0)};
}

int SheetsNeeded(const SheetChoice& choice, int count) {
    if (choice.sheet == nullptr || count <= 0) return 0;
    const int perSheet = LabelsPerSheet(*choice.sheet);
    // The positions skipped before the start count as used. Starting at 5 on sheets of 24, 50
    // labels use 54 positions, and (54 + 23) / 24 gives 3 sheets.
    const int used = std::clamp(choice.start, 1, perSheet) - 1 + count;
    return (used + perSheet - 1) / perSheet;
}

PdfDrawing LayOutSheetLabels(const SheetChoice& choice, const std::vector<SheetLabel>& labels,
                             std::vector<SheetMisfit>& misfits) {
    misfits.clear();
    if (choice.sheet == nullptr) return {};
    const SheetTemplate& sheet = *choice.sheet;
    PdfDrawing drawing = EmptyDrawing(sheet);
    const int perSheet = LabelsPerSheet(sheet);
    // The start position holds for the first page only; later pages begin at 1.
    int position = std::clamp(choice.start, 1, perSheet);
    for (const SheetLabel& label : labels) {
        // Pages are added only when a label needs one, so a run that ends exactly on the last
        // position leaves no blank page behind. Starting at 23 of 24, three labels go to 23 and 24
        // on the first page and 1 on the second.
        if (drawing.pages.empty() || position > perSheet) {
            drawing.pages.emplace_back();
            if (position > perSheet) position = 1;
        }
        PlaceLabel(choice, PositionRectangle(sheet, choice.down, position), label,
                   drawing.pages.back(), misfits);
        ++position;
    }
    return drawing;
}

PdfDrawing AlignmentPage(const SheetChoice& choice) {
    if (choice.sheet == nullptr) return {};
    const SheetTemplate& sheet = *choice.sheet;
    PdfDrawing drawing = EmptyDrawing(sheet);
    // The reference stays valid because no second page is added to this drawing.
    PdfDrawnPage& page = drawing.pages.emplace_back();
    constexpr double kCross = 3.0;      // mm each way from the corner
    constexpr double kNumberSize = 7.0; // points
    for (int p = 1; p <= LabelsPerSheet(sheet); ++p) {
        const LabelRectangle r = PositionRectangle(sheet, choice.down, p);
        const double x = r.x + choice.offsetX;
        const double y = r.y + choice.offsetY;
        page.outlines.push_back({Pt(x), Pt(y), Pt(r.width), Pt(r.height), Pt(sheet.radius)});
        page.strokes.push_back({Pt(x - kCross), Pt(y), Pt(x + kCross), Pt(y)});
        page.strokes.push_back({Pt(x), Pt(y - kCross), Pt(x), Pt(y + kCross)});
        const LabelRectangle area = TextArea(sheet, r);
        // Text is placed by its baseline, so the ascent is added to bring the top of the number to
        // the top of the text area.
        page.texts.push_back({Pt(area.x + choice.offsetX),
                              Pt(area.y + choice.offsetY) + kPdfFontAscent * kNumberSize,
                              kNumberSize, std::to_string(p)});
    }
    char text[120];
    // The result is cut to the 119 characters the buffer holds besides its end.
    std::snprintf(text, sizeof text,
                  "Sheet %s: %d x %d labels. Offset across %+.1f mm, down %+.1f mm.", sheet.name,
                  sheet.columns, sheet.rows, choice.offsetX, choice.offsetY);
    // Position 1 is the top-left label in either filling order, so false serves for both.
    const LabelRectangle first = TextArea(sheet, PositionRectangle(sheet, false, 1));
    const double middle = Pt(SheetPaperHeight(sheet.paper) / 2);
    page.texts.push_back({Pt(first.x), middle, 9.0, text});
    page.texts.push_back({Pt(first.x), middle + 12.0, 9.0,
                          "Print at 100 % (actual size), hold the page over a sheet against the "
                          "light, and correct the offset."});
    return drawing;
}

std::string DescribeMisfit(const SheetMisfit& misfit) {
    return "record " + std::to_string(misfit.record) + ", line " + std::to_string(misfit.line) +
           ": \"" + misfit.text + "\"";
}

} // namespace rx
