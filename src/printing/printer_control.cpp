// Printer control: readiness, control sequences, line ends, the output routines
// and the flush, all through PrinterWrite of the platform layer.
#include "printing/printer_control.h"

#include <string>

#include "config/settings.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/area_save.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "storage/list_file.h"

namespace rx {

namespace {

constexpr int kFlushBytes = 512;

void SendRepeated(uint8_t byte, int n) {
    for (int i = 0; i < n; ++i) PrinterWrite(&byte, 1);
}

// Where block 150 leaves room for the file's name and its folder: the first
// two rows inside its frame that follow its first text row, from column 3 of
// the block to 3 before its right edge.
constexpr int kDocumentNameRow = 3, kDocumentFolderRow = 4, kDocumentIndent = 3;

// text, cut from the left to width characters ("..." then its end) when longer.
std::string Fit(const std::string& text, std::size_t width) {
    if (text.size() <= width) return text;
    return "..." + text.substr(text.size() - (width - 3));
}

} // namespace

void ShowDocumentMessage(const std::string& path) {
    const uint8_t* block = CatalogueBlock(150);
    const Rect text = BlockTextRect(block);
    if (text.empty()) return;
    AreaSave area;
    area.mode = kPlainSave;
    area.B = BlockClearRect(block);
    OpenSaveArea(area);
    SaveArea(area);
    ShowCatalogueText(150);
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const int column = text.c1 + kDocumentIndent;
    const int width = text.c2 - kDocumentIndent - column + 1;
    if (width > 3) {
        // Program text is CP437: the name and folder are shown byte for byte.
        ShowField(width, Fit(name, static_cast<std::size_t>(width)), text.r1 + kDocumentNameRow,
                  column);
        ShowField(width, Fit(folder, static_cast<std::size_t>(width)), text.r1 + kDocumentFolderRow,
                  column);
    }
    HideCursor();
    RefreshScreen();
    uint16_t key = 0, ext = 0;
    ReadKeyFlushed(key, ext);
    RestoreArea(area);
    RefreshScreen();
    FreeSaveArea(area);
}

void EnsurePrinterReady(Status& outcome) {
    outcome = Status::CarryOn;
    while (!PrinterReady()) {
        uint16_t key = 0, ext = 0;
        ShowMessageWait(49, key, ext, AllBytes());
        if (key == Char::Esc) {
            outcome = Status::Cancelled;
            return;
        }
    }
}

void SendSequence(int k) {
    if (k < 1 || k > 9) return;
    PrinterWrite(PrinterDefinition.sequences[k - 1].bytes, kSequenceBytes);
}

void SendPageEject() {
    PrinterWrite(PrinterDefinition.sequences[3].bytes, 1);
}

void LineEnd() {
    SendSequence(3);
    SendSequence(2);
    if (PrinterDefinition.lineEndFlag == 0) SendSequence(8);
}

void SendStars(int n) {
    SendRepeated('*', n);
}

void SendBlanks(int n) {
    SendRepeated(' ', n);
}

void SendNumber(int n) {
    bool started = false;
    for (int divisor = 100; divisor >= 1; divisor /= 10) {
        if (n >= divisor || started) {
            const int digit = n / divisor;
            const uint8_t character = static_cast<uint8_t>('0' + digit);
            PrinterWrite(&character, 1);
            if (digit != 0) {
                n -= digit * divisor;
                started = true;
            }
        }
    }
}

void SendText(std::string_view text) {
    if (text.empty()) return;
    PrinterWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

void SendListName() {
    PrinterWrite(ListHeader.b.data() + HeaderOffset::ListName, 8);
}

void FlushPrinter() {
    SendRepeated(0, kFlushBytes);
}

void NameJobAfterList(std::string_view suffix) {
    std::string_view name(
        reinterpret_cast<const char*>(ListHeader.b.data()) + HeaderOffset::ListName, 8);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    PrinterSetJobName(std::string(name) + std::string(suffix));
}

void EndPrintJob() {
    NameJobAfterList();
    PrinterEndJob();
    const std::string document = PrinterLastDocument();
    if (!document.empty()) ShowDocumentMessage(document);
}

} // namespace rx
