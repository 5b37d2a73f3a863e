// Printer control: readiness, control sequences, line ends, the output routines
// and the flush, all through PrinterWrite of the platform layer.
#include "printing/printer_control.h"

#include "config/settings.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "storage/list_file.h"

namespace rx {

namespace {

inline constexpr int kSequenceBytes = 7;
inline constexpr int kFlushBytes = 512;

void SendRepeated(uint8_t byte, int n) {
    for (int i = 0; i < n; ++i) PrinterWrite(&byte, 1);
}

} // namespace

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

} // namespace rx
