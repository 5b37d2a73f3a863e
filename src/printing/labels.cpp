// PrintLabels with its field choice and print prompt, and the label output:
// set-up, banner, test pattern, the label rows and the trailer.
#include "printing/labels.h"

#include <array>
#include <cstdint>

#include "config/help.h"
#include "config/settings.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/line_printer.h"
#include "printing/printer_control.h"
#include "printing/sheet_dialogue.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"

namespace rx {

namespace {

constexpr int kMaxLabelFields = 5;
constexpr uint16_t kMaxAcross = 4;

constexpr PickOptions kLabelFieldOptions{
    .blockA = 14,
    .blockB = 13,
    .showOrder = true,
    .maxPicks = kMaxLabelFields,
    .showMax = true,
    .markOff = ' ',
    .markOn = 0x1B,
};

// The six lines of one label row: four columns of 44 characters, and the
// width of each line (0: nothing on it). A label in column c is 42 characters
// wide and starts at character 43 * c.
constexpr int kLabelLines = 6;
constexpr int kLineLength = 176;
constexpr int kLabelWidth = 42;
constexpr int kLabelPitch = 43;
// A PDF page is as wide as a row of four labels: the line of the last label
// across and the blank sent after it.
static_assert(kLabelPitch * (kMaxAcross - 1) + kLabelWidth + 1 == kWidestPrintedLine);

struct LabelRow {
    std::array<std::array<uint8_t, kLineLength>, kLabelLines> text;
    std::array<int, kLabelLines> width;
};

LabelRow labelRow;

void EmptyLabelRow() {
    for (auto& line : labelRow.text) line.fill(' ');
    labelRow.width.fill(0);
}

// Puts the label of the record in LoadBuf into column c.
void PlaceLabel(const PickedFields& fields, int lines, int top, int c) {
    for (int i = 1; i <= lines; ++i) {
        const int field = fields[static_cast<std::size_t>(i - 1)];
        const EditText empty{};
        const EditText& v =
            field >= 1 && field <= LoadBuf.count ? LoadBuf.entry(field).value : empty;
        const int length = v.len;
        const int line = top + i - 1;
        const int s = (kLabelWidth - length) / 2;
        const int start = kLabelPitch * c + s;
        auto& text = labelRow.text[static_cast<std::size_t>(line - 1)];
        for (int j = 0; j < length; ++j) text[static_cast<std::size_t>(start + j)] = v.ch[j];
        labelRow.width[static_cast<std::size_t>(line - 1)] = start + length + 1;
    }
}

// Sends the six lines, each ended by sequences 2 and 3 (and 8 when
// lineEndFlag is 0), and empties the row.
void PrintLabelRow() {
    for (int line = 0; line < kLabelLines; ++line) {
        const int w = labelRow.width[static_cast<std::size_t>(line)];
        if (w != 0) PrinterWrite(labelRow.text[static_cast<std::size_t>(line)].data(), w + 1);
        SendSequence(2);
        SendSequence(3);
        if (PrinterDefinition.lineEndFlag == 0) SendSequence(8);
    }
    EmptyLabelRow();
}

// Whether F1 shows help while a prompt waits for its key.
enum class PromptHelp : uint8_t { Off, On };

// Reads keys until one of the extended codes wanted, or Esc (returned as 0).
// With PromptHelp::On, F1 shows the help topic of HelpContext on the way.
uint16_t ReadPromptKey(uint16_t first, uint16_t second, PromptHelp help) {
    for (;;) {
        uint16_t ch = 0, ext = 0;
        GetKey(ch, ext);
        if (ext == 0 && ch == Char::Esc) return 0;
        if (ext == first || ext == second) return ext;
        if (help == PromptHelp::On && ext == Scan::F1) {
            ShowHelp();
            RefreshScreen();
        }
    }
}

// The print prompt, the test pattern and the label run. status: Cancelled when
// the field choice is to come back (Esc, or a printer that is not ready).
void LabelPrintDialogue(const PickedFields& fields, int lines, Status& status) {
    ClearScreen();
    ShowCatalogueText(48);
    Status outcome = Status::CarryOn;
    EnsurePrinterReady(outcome);
    if (outcome == Status::Cancelled) {
        status = Status::Cancelled;
        return;
    }
    for (;;) {
        HideCursor();
        ShowCatalogueText(15);
        RefreshScreen();
        HelpContext = HelpTopic::PrintMenu; // the label print prompt shares it
        const uint16_t key = ReadPromptKey(Scan::F5, Scan::F10, PromptHelp::On);
        if (key == 0) {
            status = Status::Cancelled;
            return;
        }
        if (key == Scan::F5) {
            LabelTestPattern();
            EndPrintJob();
        }
        // After the test pattern as after F10, the last question.
        ClearBlockArea(15);
        ShowCatalogueText(16);
        RefreshScreen();
        const uint16_t confirm = ReadPromptKey(Scan::F10, Scan::F10, PromptHelp::Off);
        ClearBlockArea(16);
        if (confirm == 0) continue;
        break;
    }
    ClearScreen();
    ShowCatalogueText(95);
    RefreshScreen();
    HideCursor();
    LabelSetup();
    LabelBanner();
    EnsurePrinterReady(outcome);
    if (outcome != Status::Cancelled) {
        CurrentRecord = 1;
        StartRecordCache();
        PrintLabelBody(fields, NumberFieldValue, lines);
    }
    LabelTrailer();
    EndPrintJob();
    status = outcome == Status::Cancelled ? Status::Cancelled : Status::Done;
}

// The fields of the labels, then the print prompt. status: Cancelled after Esc
// in the picker.
void ChooseLabelFields(Status& status) {
    for (;;) {
        HelpContext = HelpTopic::LabelFields;
        PickedFields picked{};
        Status picking = Status::CarryOn;
        PickFields(NameMap, kLabelFieldOptions, picked, picking);
        if (picking == Status::Cancelled) {
            status = Status::Cancelled;
            return;
        }
        int count = 0;
        while (count < kMaxFields && picked[static_cast<std::size_t>(count)] != 0) ++count;
        if (count == 0) {
            Bell();
            continue;
        }
        Status printed = Status::Done;
        if (SystemConfig.printerNumber == kLabelSheetPrinter)
            LabelSheetDialogue(picked, count, printed);
        else
            LabelPrintDialogue(picked, count, printed);
        if (printed == Status::Cancelled) continue;
        status = printed;
        return;
    }
}

} // namespace

void LabelSetup() {
    for (int k : {1, 2, 5, 8, 6}) SendSequence(k);
}

void LabelBanner() {
    SendStars(8);
    LineEnd();
    SendListName();
    LineEnd();
    SendStars(8);
    for (int i = 0; i < 4; ++i) LineEnd();
    FlushPrinter();
}

void LabelTestPattern() {
    LabelSetup();
    for (int i = 0; i < 5; ++i) {
        SendStars(41);
        LineEnd();
    }
    LineEnd();
    for (int k : {9, 7, 2}) SendSequence(k);
    FlushPrinter();
}

void LabelTrailer() {
    LineEnd();
    LineEnd();
    SendText("END ***");
    SendSequence(2);
    for (int i = 0; i < 4; ++i) LineEnd();
    SendSequence(7);
    SendSequence(9);
    FlushPrinter();
}

void PrintLabelBody(const PickedFields& fields, int across, int lines) {
    if (across < 1 || across > static_cast<int>(kMaxAcross)) across = 1;
    if (lines < 1 || lines > kMaxLabelFields) return;
    const int top = (7 - lines) / 2;
    EmptyLabelRow();
    int c = 0;
    const int records = ListHeader.RecordCount();
    for (int r = 1; r <= records; ++r) {
        CurrentRecord = static_cast<uint16_t>(r);
        ReadRecord(LoadBuf);
        PlaceLabel(fields, lines, top, c);
        c = r % across;
        if (c == 0) PrintLabelRow();
    }
    PrintLabelRow();
}

void PrintLabels(Status& status) {
    if (NameMap.count > 0) ClearFieldList(NameMap);
    for (;;) {
        ClearScreen();
        NumberFieldMax = kMaxAcross;
        OpenList(kPrintLabelsOptions, status, 48, 12);
        if (status == Status::Cancelled) return;
        Status chosen = Status::Done;
        ChooseLabelFields(chosen);
        if (chosen != Status::Cancelled) break;
    }
    ClearFieldList(NameMap);
}

} // namespace rx
