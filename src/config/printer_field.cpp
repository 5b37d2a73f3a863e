// ShowPrinterChoice, EditPrinterField and PickPrinter.
#include "config/printer_field.h"

#include <algorithm>
#include <array>

#include "common/colour_roles.h"
#include "config/help.h"
#include "config/settings.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/screen_image.h"

namespace rx {

namespace {

// Where each printer name starts in block 93, found by decoding the lines in
// turn into the box (each line is one box wide). count stops early when the
// text runs out.
struct PrinterLines {
    std::array<TextCursor, kMaxPrinters> start{};
    int count = 0;
};

int DeclaredLines() {
    const Rect t = BlockTextRect(CatalogueBlock(93));
    if (t.empty()) return 0;
    return std::min(t.r2 - t.r1 + 1, kMaxPrinters);
}

PrinterLines LocateLines(const Rect& box, int upTo) {
    PrinterLines lines;
    TextCursor ptr{CatalogueBlock(93) + 8, CatalogueEnd()};
    while (lines.count < upTo) {
        const TextCursor at = ptr;
        if (!DecodeTextLine(box.r1, box.c1, box.c2, ptr)) break;
        lines.start[static_cast<std::size_t>(lines.count++)] = at;
    }
    return lines;
}

void DecodeName(const PrinterLines& lines, int number, const Rect& box) {
    TextCursor ptr = lines.start[static_cast<std::size_t>(number - 1)];
    DecodeTextLine(box.r1, box.c1, box.c2, ptr);
}

// The box in the printer-box attribute, its trailing blanks in the normal one.
void PaintPrinterBox(const Rect& box) {
    PaintArea(box.r1, box.c1, box.r2, box.c2, kRolePrinterBox);
    for (int r = box.r1; r <= box.r2; ++r)
        for (int c = box.c2; c >= box.c1 && ImageCell(r, c)[0] == ' '; --c)
            ImageCell(r, c)[1] = kRoleNormal;
}

} // namespace

void ShowPrinterChoice(const Rect& box) {
    const int number = SystemConfig.printerNumber;
    const PrinterLines lines = LocateLines(box, std::min(number, DeclaredLines()));
    // A number beyond the names in the catalogue names no printer: the box
    // stays empty rather than showing the text that follows the block.
    if (number < 1 || number > lines.count) BlankArea(box.r1, box.c1, box.r2, box.c2);
    PaintPrinterBox(box);
    RefreshScreen();
}

void PickPrinter(uint16_t& number, Status& result, const Rect& box) {
    const uint8_t savedContext = HelpContext;
    HelpContext = HelpTopic::PrinterList;
    const uint16_t previous = number;
    const PrinterLines lines = LocateLines(box, DeclaredLines());
    const int n = lines.count;
    uint16_t key = 0, ext = 0;
    if (n > 0) {
        // A number outside the list wraps as any step would.
        number = static_cast<uint16_t>(number % n == 0 ? n : number % n);
        do {
            DecodeName(lines, number, box);
            // Hidden before the refresh, which is what shows the cursor where
            // it was put: the list has no cursor of its own.
            HideCursor();
            RefreshScreen();
            GetKey(key, ext);
            int next = number;
            if (ext == Scan::F1) ShowHelp();
            if (ext == Scan::Up) --next;
            if (ext == Scan::Down) ++next;
            next %= n;
            number = static_cast<uint16_t>(next == 0 ? n : next);
        } while (ext != Scan::F10 && key != Char::Esc);
    } else {
        key = Char::Esc; // no printer to choose
    }
    if (key == Char::Esc) {
        result = Status::Cancelled;
        number = previous;
    } else {
        result = Status::Done;
    }
    PaintPrinterBox(box);
    HelpContext = savedContext;
}

void EditPrinterField(Status& result, uint16_t& lastKey, const Rect& box) {
    ClearBlockArea(90);
    ShowCatalogueText(69);
    SetCursor(box.r1, box.c1);
    uint8_t* first = ImageCell(box.r1, box.c1);
    const uint8_t attribute = first[1];
    first[1] = kRoleHighlightBar;
    RefreshScreen();
    uint16_t key = 0, ext = 0;
    GetKey(key, ext);
    lastKey = ext;
    if (ext == Scan::F1) {
        ShowHelp();
    } else if (ext == Scan::F3) {
        ClearBlockArea(69);
        ShowCatalogueText(94);
        PickPrinter(SystemConfig.printerNumber, result, box);
        if (result == Status::Cancelled) result = Status::CarryOn;
        ShowPrinterChoice(box);
        ClearBlockArea(94);
        ShowCatalogueText(69);
        RefreshScreen();
        // The results of the settings reads are not examined: a disk problem
        // shows as the critical-error dialogue while they run.
        if (result != Status::CarryOn)
            static_cast<void>(ReadConfiguration(SettingsRead::PrinterOnly));
    } else if (ext == Scan::Up) {
        result = Status::Up;
    } else if (ext == Scan::Down || key == Char::Enter) {
        result = Status::Done;
    } else if (key == Char::Esc) {
        result = Status::Cancelled;
    }
    first[1] = attribute;
    ClearBlockArea(94);
}

} // namespace rx
