// LabelSheetDialogue: the sheet screen (block 225), the preview (block 226)
// and the PDF of a run on sheets; the settings file that keeps the choice.
#include "printing/sheet_dialogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/colour_roles.h"
#include "config/help.h"
#include "platform/console.h"
#include "platform/home.h"
#include "platform/host_files.h"
#include "platform/keys.h"
#include "printing/printer_control.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"

namespace rx {

namespace {

// Where block 225 leaves room for the program: the list of sheets, and the
// settings' cells (row, first column, width).
constexpr int kListTop = 5, kListRows = 11, kListColumn = 3, kListWidth = 74;
// Rows and columns count from 0, as the summary row's start at column 0 shows; a cell covers
// column to column + width - 1.
struct SettingCell {
    int row, column, width;
};
// The widths match the longest values: three digits of a position, "across", and a signed offset
// such as "+5.0" with a blank before it.
constexpr SettingCell kStartCell{17, 19, 3}, kFillCell{17, 65, 6}, kOffsetXCell{18, 17, 5},
    kOffsetYCell{18, 61, 5};
// The settings Tab goes round, in order.
enum class Setting : uint8_t { Sheet, Start, Fill, OffsetX, OffsetY, Count };
// One step equals the single decimal that the screen shows and the settings file keeps, so a
// changed offset is read back as it was seen.
constexpr double kOffsetStep = 0.1;
// A longer file is ignored as a whole, and the defaults stand.
constexpr std::size_t kLargestSettingsFile = 4096;

// Block 226: the map of one sheet in rows 1-20 (a sheet has at most 20 rows),
// the summary on row 21, the lines too long on row 22.
constexpr int kMapTop = 1, kMapRows = 20, kSummaryRow = 21, kMisfitRow = 22;
// The most screen lines one label takes in the map, however few rows its sheet has.
constexpr int kMostCellLines = 4;

// Used for both reading and writing, so the choice is looked for where it was kept.
std::string SettingsPath() {
    return HomeDirectory() + "/" + kSheetSettingsName;
}

// The subtraction is valid only for a pointer into kSheetTemplates, which is what FindSheet and
// the default choice give.
int SheetIndex(const SheetTemplate* sheet) {
    return sheet == nullptr ? 0 : static_cast<int>(sheet - kSheetTemplates);
}

std::string Offset(double mm) {
    char text[16];
    std::snprintf(text, sizeof text, "%+.1f", mm);
    return text;
}

// Values are padded on the left and so stand at the right of their cell. The field is written
// first and painted afterwards, in the input colour when Tab has reached it.
void ShowSetting(const SettingCell& cell, const std::string& text, bool current) {
    std::string shown = text;
    // The test also guards the subtraction, which is unsigned and would wrap round for a text
    // longer than the cell.
    if (shown.size() < static_cast<std::size_t>(cell.width))
        shown.insert(0, static_cast<std::size_t>(cell.width) - shown.size(), ' ');
    ShowField(cell.width, shown, cell.row, cell.column);
    PaintArea(cell.row, cell.column, cell.row, cell.column + cell.width - 1,
              current ? kRoleInputArea : kRoleEmphasis);
}

// The line of a sheet in the list: name, labels, size, description.
std::string SheetLine(const SheetTemplate& s) {
    char text[96];
    std::snprintf(text, sizeof text, "%-12s %2d x %-2d  %5.1f x %5.1f mm   %s", s.name, s.columns,
                  s.rows, s.width, s.height, s.description);
    return text;
}

// Draws the whole screen anew from the choice on each call. bar and top are places in order, not
// in kSheetTemplates; order translates them, since the sheet chosen last is listed first.
void ShowSheetScreen(const std::vector<int>& order, int bar, int top, const SheetChoice& choice,
                     Setting current) {
    ClearScreen();
    ShowCatalogueText(225);
    for (int i = 0; i < kListRows; ++i) {
        const int k = top + i;
        const int row = kListTop + i;
        if (k >= static_cast<int>(order.size())) break;
        ShowField(kListWidth, SheetLine(kSheetTemplates[order[static_cast<std::size_t>(k)]]), row,
                  kListColumn);
        // The bar reaches one column beyond the text on either side. It stays visible in a quieter
        // colour while another setting is current, so the chosen sheet can still be seen.
        if (k == bar)
            PaintArea(row, kListColumn - 1, row, kListColumn + kListWidth,
                      current == Setting::Sheet ? kRoleHighlightBar : kRoleEmphasis);
    }
    ShowSetting(kStartCell, std::to_string(choice.start), current == Setting::Start);
    // "down" is padded here to the cell's six characters, as ShowSetting would otherwise move it
    // to the right.
    ShowSetting(kFillCell, choice.down ? "down  " : "across", current == Setting::Fill);
    ShowSetting(kOffsetXCell, Offset(choice.offsetX), current == Setting::OffsetX);
    ShowSetting(kOffsetYCell, Offset(choice.offsetY), current == Setting::OffsetY);
    HideCursor();
    RefreshScreen();
}

// The labels of the open list, one per record, with the picked fields' values.
std::vector<SheetLabel> ListLabels(const PickedFields& fields, int lines) {
    // The values are copied into strings because LoadBuf is filled again for each record.
    std::vector<SheetLabel> labels;
    CurrentRecord = 1;
    StartRecordCache();
    const int records = ListHeader.RecordCount();
    for (int r = 1; r <= records; ++r) {
        CurrentRecord = static_cast<uint16_t>(r);
        ReadRecord(LoadBuf);
        SheetLabel label;
        label.record = r;
        // A field number the record does not have gives an empty line, not a missing one, so every
        // label has the same number of lines and each field keeps its line. fields must hold at
        // least lines entries.
        for (int i = 0; i < lines; ++i) {
            const int field = fields[static_cast<std::size_t>(i)];
            label.lines.emplace_back(field >= 1 && field <= LoadBuf.count
                                         ? LoadBuf.entry(field).value.view()
                                         : std::string_view());
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

// Sheet n (0-based) of the run in the map of block 226.
void ShowPreviewSheet(const SheetChoice& choice, const std::vector<SheetLabel>& labels, int n,
                      const std::vector<SheetMisfit>& misfits) {
    // The choice must have a sheet; LabelSheetDialogue returns early without one.
    const SheetTemplate& sheet = *choice.sheet;
    const int perSheet = LabelsPerSheet(sheet);
    ClearScreen();
    ShowCatalogueText(226);
    const int width = kScreenColumns / sheet.columns;
    // The map's rows are shared out among the sheet's rows: 8 rows get 2 lines each, 5 rows get 4,
    // and 2 rows would get 10 but are held to 4.
    const int height = std::clamp(kMapRows / sheet.rows, 1, kMostCellLines);
    // The label on position p of sheet n, or -1.
    const auto labelAt = [&](int p) {
        // The positions before the start shift all labels along. With a start of 5 and 24 labels
        // per sheet, position 4 of sheet 0 gives -1 and is unused, position 5 gives label 0, and
        // position 1 of sheet 1 gives 24 + 1 - 5 = 20.
        const int index = n * perSheet + p - choice.start;
        return index >= 0 && index < static_cast<int>(labels.size()) ? index : -1;
    };
    // Positions on this sheet, 0 until a filled one is found. Labels fill a sheet without gaps, so
    // the first and last describe them all.
    int first = 0, last = 0;
    for (int p = 1; p <= perSheet; ++p) {
        int column = 0, row = 0;
        PositionCell(sheet, choice.down, p, column, row);
        const int top = kMapTop + row * height;
        const int left = column * width;
        if (top >= kMapTop + kMapRows) continue;
        const int index = labelAt(p);
        char number[16];
        std::snprintf(number, sizeof number, "%2d ", p);
        if (index < 0) {
            // An unused position shows its number and dots, so that the labels already taken from
            // a started sheet can be told apart from empty records.
            ShowField(width - 1, std::string(number) + std::string(width, '.'), top, left);
            PaintArea(top, left, top, left + width - 2, kRoleNormal);
            continue;
        }
        if (first == 0) first = p;
        last = p;
        const SheetLabel& label = labels[static_cast<std::size_t>(index)];
        // Only as many lines as the cell has room for are shown; the PDF still gets all of them.
        // The three blanks before later lines match the width of "%2d ", which keeps the text in
        // one column.
        for (int line = 0; line < height && line < static_cast<int>(label.lines.size()); ++line) {
            const std::string text = (line == 0 ? std::string(number) : std::string("   ")) +
                                     label.lines[static_cast<std::size_t>(line)];
            ShowField(width - 1, text.substr(0, static_cast<std::size_t>(width - 1)), top + line,
                      left);
            PaintArea(top + line, left, top + line, left + width - 2, kRoleEmphasis);
        }
    }
    const std::string summary =
        "  Sheet " + std::to_string(n + 1) + " of " +
        std::to_string(SheetsNeeded(choice, static_cast<int>(labels.size()))) + " (" + sheet.name +
        "): labels " + std::to_string(first) + " to " + std::to_string(last) + ".";
    ShowField(kScreenColumns, summary.substr(0, kScreenColumns), kSummaryRow, 0);
    // The misfits are those of the whole run, not of the sheet on view, so this row is the same on
    // every sheet. Only the first is named, after the total.
    if (!misfits.empty()) {
        const std::string named =
            "  " + std::to_string(misfits.size()) +
            (misfits.size() == 1 ? " line is" : " lines are") +
            " too long for the label and cut: " + DescribeMisfit(misfits.front());
        ShowField(kScreenColumns, named.substr(0, kScreenColumns), kMisfitRow, 0);
        PaintArea(kMisfitRow, 0, kMisfitRow, kScreenColumns - 1, kRoleEmphasis);
    }
    HideCursor();
    RefreshScreen();
}

// The preview: true when Enter asks for the PDF, false after Esc.
bool PreviewRun(const SheetChoice& choice, const std::vector<SheetLabel>& labels,
                const std::vector<SheetMisfit>& misfits) {
    // The caller comes here only with at least one label, so there is always a sheet to show.
    const int sheets = SheetsNeeded(choice, static_cast<int>(labels.size()));
    int shown = 0;
    for (;;) {
        HelpContext = HelpTopic::LabelPreview;
        ShowPreviewSheet(choice, labels, shown, misfits);
        uint16_t ch = 0, ext = 0;
        GetKey(ch, ext);
        if (ext == 0 && ch == Char::Esc) return false;
        if (ext == 0 && ch == Char::Enter) return true;
        // The limits are part of the tests, so PgDn on the last sheet and PgUp on the first fall
        // through to the bell.
        if (ext == Scan::PgDn && shown + 1 < sheets)
            ++shown;
        else if (ext == Scan::PgUp && shown > 0)
            --shown;
        else if (ext == Scan::F1)
            ShowHelp();
        else
            Bell();
    }
}

// Hands a drawing to the printer, the job named after the list and suffix,
// and names the file it became.
void DrawJob(const PdfDrawing& drawing, std::string_view suffix) {
    // Esc while the printer is not ready ends the call before anything is named or drawn.
    Status outcome = Status::CarryOn;
    EnsurePrinterReady(outcome);
    if (outcome == Status::Cancelled) return;
    // Must come before the drawing is handed over, since the name applies to the jobs that follow.
    NameJobAfterList(suffix);
    PrinterDrawJob(drawing);
    const std::string document = PrinterLastDocument();
    if (!document.empty()) ShowDocumentMessage(document);
}

// A change of the current setting by step (-1 or +1, ten times with PgUp/PgDn
// elsewhere), kept within its limits.
void ChangeSetting(SheetChoice& choice, Setting setting, int step) {
    const int perSheet = LabelsPerSheet(*choice.sheet);
    const auto offset = [&](double& value) {
        // Rounding to tenths at every step keeps binary fractions from adding up: 0.2 + 0.1 is
        // slightly more than 0.3 and is brought back to 0.3. The clamp then stops the value at 5
        // mm either way.
        value = std::clamp(std::round((value + step * kOffsetStep) * 10) / 10, -kMostSheetOffset,
                           kMostSheetOffset);
    };
    switch (setting) {
    case Setting::Start:
        choice.start = std::clamp(choice.start + step, 1, perSheet);
        break;
    case Setting::Fill:
        // There are only two orders, so a step in either direction switches to the other.
        choice.down = !choice.down;
        break;
    case Setting::OffsetX:
        offset(choice.offsetX);
        break;
    case Setting::OffsetY:
        offset(choice.offsetY);
        break;
    // The sheet is changed by moving the bar, not by steps, so Left and Right do nothing here.
    case Setting::Sheet:
    case Setting::Count:
        break;
    }
}

} // namespace

// Builds the choice in layers: the first sheet of the table, then the settings file, then the
// environment variable, which wins over the file. Whatever is absent or unknown leaves the layer
// before it in force. The sheet is nullptr only if the table is empty.
SheetChoice RememberedSheetChoice() {
    SheetChoice choice;
    choice.sheet = kSheetTemplateCount > 0 ? &kSheetTemplates[0] : nullptr;
    std::string text, error;
    const std::string path = SettingsPath();
    if (ReadHostFile(path, text, error) && text.size() <= kLargestSettingsFile) {
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t end = text.find('\n', from);
            // The last line need not end in a newline.
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(from, end - from);
            from = end + 1;
            // The %15s below fits both buffers with its closing zero. A line that matches none of
            // the patterns, such as the comment KeepSheetChoice writes first, is passed over.
            char word[16] = {}, value[32] = {};
            double x = 0, y = 0;
            int n = 0;
            if (std::sscanf(line.c_str(), "sheet %15s", value) == 1) {
                if (const SheetTemplate* s = FindSheet(value)) choice.sheet = s;
            } else if (std::sscanf(line.c_str(), "start %d", &n) == 1) {
                // Taken as it stands, because the sheet that limits it may still change; it is
                // clamped after all sources are read.
                choice.start = n;
            } else if (std::sscanf(line.c_str(), "fill %15s", word) == 1) {
                choice.down = std::string_view(word) == "down";
            } else if (std::sscanf(line.c_str(), "offset %lf %lf", &x, &y) == 2 &&
                       std::isfinite(x) && std::isfinite(y)) {
                // %lf also accepts "inf" and "nan", and std::clamp would let a nan through, hence
                // the isfinite tests before this.
                choice.offsetX = std::clamp(x, -kMostSheetOffset, kMostSheetOffset);
                choice.offsetY = std::clamp(y, -kMostSheetOffset, kMostSheetOffset);
            }
        }
    }
    if (const char* named = std::getenv("ROSTERIX_LABEL_SHEET"); named != nullptr)
        if (const SheetTemplate* s = FindSheet(named)) choice.sheet = s;
    if (choice.sheet != nullptr)
        choice.start = std::clamp(choice.start, 1, LabelsPerSheet(*choice.sheet));
    return choice;
}

// Writes the same words that RememberedSheetChoice scans for, so the two must be changed together.
// The result tells whether the file was written; the error text is dropped.
bool KeepSheetChoice(const SheetChoice& choice) {
    if (choice.sheet == nullptr) return false;
    char text[160];
    std::snprintf(text, sizeof text,
                  "# The last choice of the sheet screen (labels on sheets).\n"
                  "sheet %s\nstart %d\nfill %s\noffset %.1f %.1f\n",
                  choice.sheet->name, choice.start, choice.down ? "down" : "across", choice.offsetX,
                  choice.offsetY);
    std::string error;
    return WriteHostFile(SettingsPath(), text, error);
}

namespace {

// Where a key that moves the bar over the sheets (Up, Down, PgUp, PgDn, Home,
// End) takes it; false for any other key, and for Home or End where the bar is.
bool SheetBarMove(uint16_t ext, int bar, int last, int& moved) {
    // The result may lie outside the list, and the caller clamps it: PgUp from bar 2 gives -9,
    // which becomes 0.
    moved = bar;
    if (ext == Scan::Up)
        moved = bar - 1;
    else if (ext == Scan::Down)
        moved = bar + 1;
    else if (ext == Scan::PgUp)
        moved = bar - kListRows;
    else if (ext == Scan::PgDn)
        moved = bar + kListRows;
    else if (ext == Scan::Home)
        moved = 0;
    else if (ext == Scan::End)
        moved = last;
    return moved != bar || ext == Scan::Up || ext == Scan::Down;
}

} // namespace

// Loops over drawing the screen and reading one key until Esc or a confirmed F10. Cancelled takes
// the user back to the choice of fields in ChooseLabelFields, and Done ends that choice.
void LabelSheetDialogue(const PickedFields& fields, int lines, Status& status) {
    SheetChoice choice = RememberedSheetChoice();
    if (choice.sheet == nullptr) {
        status = Status::Cancelled;
        return;
    }
    // The sheet chosen last stands first, the others in the table's order.
    std::vector<int> order = {SheetIndex(choice.sheet)};
    for (int i = 0; i < kSheetTemplateCount; ++i)
        if (i != order.front()) order.push_back(i);
    // Read once before the loop, as the labels do not depend on the sheet; changing a setting only
    // changes how they are laid out.
    const std::vector<SheetLabel> labels = ListLabels(fields, lines);
    int bar = 0, top = 0;
    Setting current = Setting::Sheet;
    bool typing = false; // digits typed into the start position replace it first
    for (;;) {
        HelpContext = HelpTopic::LabelSheets;
        ShowSheetScreen(order, bar, top, choice, current);
        uint16_t ch = 0, ext = 0;
        GetKey(ch, ext);
        const int last = static_cast<int>(order.size()) - 1;
        int moved = bar;
        if (ext == 0 && ch == Char::Esc) {
            status = Status::Cancelled;
            return;
        }
        if (SheetBarMove(ext, bar, last, moved)) {
            bar = std::clamp(moved, 0, last);
            // Scrolls just far enough to keep the bar among the eleven rows. With top 0, moving to
            // bar 12 gives top 2, while bar 5 leaves it at 0.
            top = std::clamp(top, bar - kListRows + 1, bar);
            choice.sheet = &kSheetTemplates[order[static_cast<std::size_t>(bar)]];
            // The new sheet may have fewer labels: a start of 30 becomes 24 on a sheet of 24.
            choice.start = std::clamp(choice.start, 1, LabelsPerSheet(*choice.sheet));
            current = Setting::Sheet;
            continue;
        }
        if (ext == 0 && ch == '\t') {
            current = static_cast<Setting>((static_cast<int>(current) + 1) %
                                           static_cast<int>(Setting::Count));
            typing = false;
        } else if (ext == Scan::Left || (ext == 0 && ch == '-')) {
            ChangeSetting(choice, current, -1);
        } else if (ext == Scan::Right || (ext == 0 && ch == '+')) {
            ChangeSetting(choice, current, +1);
        } else if (ext == 0 && ch == Char::Space && current == Setting::Fill) {
            ChangeSetting(choice, current, +1);
        } else if (ext == 0 && ch >= '0' && ch <= '9' && current == Setting::Start) {
            const int digit = ch - '0';
            // On a sheet of 24, typing 1 and then 2 gives 1 and then 12; a further 5 would give
            // 125, which is refused with a bell and leaves 12. A leading 0 is refused as well.
            const int typed = typing ? choice.start * 10 + digit : digit;
            if (typed >= 1 && typed <= LabelsPerSheet(*choice.sheet)) {
                choice.start = typed;
                typing = true;
            } else {
                Bell();
            }
        } else if (ext == Scan::F1) {
            ShowHelp();
        } else if (ext == Scan::F5) {
            // Kept before printing, and the result is not checked, so a settings file that cannot
            // be written does not hold up the page. The dialogue stays open so that the offset can
            // be corrected afterwards.
            KeepSheetChoice(choice);
            DrawJob(AlignmentPage(choice), "-alignment");
        } else if (ext == Scan::F10) {
            KeepSheetChoice(choice);
            std::vector<SheetMisfit> misfits;
            // Laid out before the preview because the preview reports the misfits; the same
            // drawing is printed once Enter is pressed.
            const PdfDrawing drawing = LayOutSheetLabels(choice, labels, misfits);
            // An empty list and Esc in the preview both lead back to the sheet screen with the
            // choice unchanged.
            if (labels.empty() || !PreviewRun(choice, labels, misfits)) continue;
            ClearScreen();
            ShowCatalogueText(95);
            RefreshScreen();
            DrawJob(drawing, {});
            status = Status::Done;
            return;
        } else {
            // Home and End also end up here when the bar is already where they lead.
            Bell();
        }
    }
}

} // namespace rx
