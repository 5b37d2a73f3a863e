// What a line printer makes of a job's bytes: pages of text lines. The bytes
// are those the program sends to a printer (text, carriage returns, line
// feeds, page ejects and the control sequences of the selected printer).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rx {

inline constexpr int kLinesPerPage = 66; // 11 inches at 6 lines per inch
// The widest line a job sends: a row of four labels across (three of 43
// characters, the last label's 42, and the blank after it).
inline constexpr int kWidestPrintedLine = 172;

// One page: its lines as CP437 text, without trailing blanks.
struct PrintedPage {
    std::vector<std::string> lines;
};

// Lays the job out as a line printer would: printable bytes go at the print
// head's column, CR returns it to column 0 (what follows overprints), LF moves
// down a line, FF and the 66th line start a new page. Other control bytes,
// NULs and escape sequences (with their parameters) print nothing. A job that
// ends in the middle of a page keeps that page; a sheet that would come out
// blank is left out, so an empty job has no page.
std::vector<PrintedPage> LayOutPages(std::span<const uint8_t> job);

} // namespace rx
