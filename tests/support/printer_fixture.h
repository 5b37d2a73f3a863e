// A printer definition whose control sequences are easy to see in a byte
// stream, and a builder for the streams the tests expect, written out step by
// step from the documented output of each print job.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rx::test {

using Bytes = std::vector<uint8_t>;

// Makes sequence k (1..9) of PrinterDefinition the seven bytes '<', '0' + k,
// four NULs and '>', except sequence 4: form feed, then 'X's that must never be
// sent. lineEndFlag as given.
void UseTestPrinter(uint8_t lineEndFlag);

struct Stream {
    Bytes bytes;

    Stream& Seq(int k); // sequence k of the test printer, all seven bytes
    Stream& Eject();    // the first byte of sequence 4
    Stream& Text(std::string_view text);
    Stream& Blanks(int n);
    Stream& Stars(int n);
    Stream& Zeros(int n);
    Stream& LineEnd(bool withSequence8 = false); // 3, 2 (and 8)
};

// The state a print job starts from after start-up (which the caller has run):
// the critical-error dialogue in place, the field lists a job uses, the test
// printer, no list name or open list yet, drive B, and a script that may not
// run out, with the screens recorded.
void PrepareForPrintJob();

// Where two byte streams first differ, with a little of each around it.
std::string StreamDifference(const Bytes& actual, const Bytes& expected);

} // namespace rx::test
