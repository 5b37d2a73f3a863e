// The test printer and the expected-stream builder.
#include "support/printer_fixture.h"

#include <algorithm>

#include "config/settings.h"
#include "lists/list_name_dialogue.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "screen/critical_dialogue.h"
#include "storage/field_list.h"
#include "storage/list_file.h"

namespace rx::test {

void UseTestPrinter(uint8_t lineEndFlag) {
    // Starts from a fresh record because the loop writes just bytes 0, 1 and 6 of an ordinary
    // sequence; bytes 2 to 5 keep their initial value.
    PrinterDefinition = PrinterDefinitionRecord{};
    for (int k = 1; k <= 9; ++k) {
        uint8_t* s = PrinterDefinition.sequences[k - 1].bytes;
        if (k == 4) {
            // Fills first, then puts the form feed over the first byte. An 'X' straight after a
            // form feed in the output thus shows that more than that one byte was sent.
            std::fill_n(s, 7, uint8_t{'X'});
            s[0] = 0x0C;
            continue;
        }
        s[0] = '<';
        s[1] = static_cast<uint8_t>('0' + k);
        s[6] = '>';
    }
    PrinterDefinition.lineEndFlag = lineEndFlag;
}

void PrepareForPrintJob() {
    UseCriticalErrorDialogue();
    InitialiseFieldList(NameMap, kNameCapacity);
    InitialiseFieldList(LoadBuf, kValueCapacity);
    InitialiseFieldList(SaveBuf, kValueCapacity);
    UseTestPrinter(0);
    std::fill_n(ListHeader.b.begin(), 8, uint8_t{' '});
    DataDrive = 'B';
    ListFcb = Fcb{};
    SecondListFcb = Fcb{};
    HeadlessSetExhaustedLimit(0);
    HeadlessRecordScreens(true);
}

// Spells the bytes out instead of reading PrinterDefinition, so the two must be kept in step with
// UseTestPrinter: Seq(3) is '<', '3', four NULs, '>'. Sequence 4 has another form there; use Eject
// for it.
Stream& Stream::Seq(int k) {
    const uint8_t s[7] = {'<', static_cast<uint8_t>('0' + k), 0, 0, 0, 0, '>'};
    bytes.insert(bytes.end(), s, s + 7);
    return *this;
}
Stream& Stream::Eject() {
    bytes.push_back(0x0C);
    return *this;
}
Stream& Stream::Text(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}
Stream& Stream::Blanks(int n) {
    // n must not be negative: the cast to an unsigned size would turn -1 into an enormous count.
    // The same holds for Stars and Zeros.
    bytes.insert(bytes.end(), static_cast<std::size_t>(n), ' ');
    return *this;
}
Stream& Stream::Stars(int n) {
    bytes.insert(bytes.end(), static_cast<std::size_t>(n), '*');
    return *this;
}
Stream& Stream::Zeros(int n) {
    bytes.insert(bytes.end(), static_cast<std::size_t>(n), 0);
    return *this;
}
Stream& Stream::LineEnd(bool withSequence8) {
    // Order matters, as streams are compared byte by byte: 14 bytes without sequence 8, 21 with
    // it.
    Seq(3).Seq(2);
    if (withSequence8) Seq(8);
    return *this;
}

namespace {
// Renders up to 24 bytes from the given offset. Printable ASCII stays as it is and other bytes
// become \xHH, so a form feed reads \x0C. An offset at the end gives an empty string.
std::string Show(const Bytes& b, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < b.size() && i < from + 24; ++i) {
        const uint8_t c = b[i];
        if (c >= 32 && c < 127) {
            s.push_back(static_cast<char>(c));
        } else {
            s += "\\x";
            const char* hex = "0123456789ABCDEF";
            s.push_back(hex[c >> 4]);
            s.push_back(hex[c & 15]);
        }
    }
    return s;
}
} // namespace

std::string StreamDifference(const Bytes& actual, const Bytes& expected) {
    // Stops at the first unequal byte, or at the end of the shorter stream when that is a prefix
    // of the longer one.
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    if (i == actual.size() && i == expected.size()) return "same";
    // Starts the excerpt eight bytes early for context: a difference at byte 20 shows bytes 12 to
    // 35. The test for i < 8 keeps the unsigned subtraction from wrapping round.
    const std::size_t from = i < 8 ? 0 : i - 8;
    return "first difference at byte " + std::to_string(i) + " of " +
           std::to_string(actual.size()) + " (expected " + std::to_string(expected.size()) +
           "): actual \"" + Show(actual, from) + "\", expected \"" + Show(expected, from) + "\"";
}

} // namespace rx::test
