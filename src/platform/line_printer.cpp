// LayOutPages.
#include "platform/line_printer.h"

#include <algorithm>

namespace rx {

namespace {

constexpr uint8_t kEsc = 0x1B, kCr = 0x0D, kLf = 0x0A, kFf = 0x0C;

// The parameter bytes that follow ESC and a command byte in the escape
// sequences of dot-matrix printers; a command not listed takes none.
int EscapeParameters(uint8_t command) {
    switch (command) {
    case 'C': // page length: lines, or NUL and inches
    case 'l':
    case 'Q':
    case '3':
    case 'A':
    case 'N':
    case 'J':
    case 'x':
    case 'k':
    case '!':
    case '-':
    case 'W':
    case 'S':
    case 'p':
    case 'w':
    case 'q':
    case 'U':
    case 't':
    case 'R':
    case 'a':
        return 1;
    default:
        return 0;
    }
}

struct Head {
    std::vector<PrintedPage> pages;
    std::string line;
    std::size_t column = 0;
    bool pageOpen = false; // something (text or a line) has been put on the page
    PrintedPage page;

    void Put(uint8_t c) {
        if (line.size() <= column) line.resize(column + 1, ' ');
        line[column++] = static_cast<char>(c);
        pageOpen = true;
    }
    void EndLine() {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        page.lines.push_back(line);
        line.clear();
        pageOpen = true;
        if (page.lines.size() == kLinesPerPage) EndPage();
    }
    void EndPage() {
        if (!line.empty()) EndLine();
        if (!pageOpen) return;
        // A sheet fed out without a character on it (the line feeds of a
        // printer's set-up before the first page eject) is no page of the job.
        const bool printed = std::any_of(page.lines.begin(), page.lines.end(),
                                         [](const std::string& l) { return !l.empty(); });
        if (printed) pages.push_back(std::move(page));
        page = {};
        pageOpen = false;
    }
};

} // namespace

std::vector<PrintedPage> LayOutPages(std::span<const uint8_t> job) {
    Head head;
    for (std::size_t i = 0; i < job.size(); ++i) {
        const uint8_t c = job[i];
        if (c == kEsc) {
            if (i + 1 < job.size()) {
                const uint8_t command = job[++i];
                // ESC C NUL n gives the length in inches: one byte more.
                int skip = EscapeParameters(command);
                if (command == 'C' && i + 1 < job.size() && job[i + 1] == 0) skip = 2;
                i += static_cast<std::size_t>(std::min<std::size_t>(skip, job.size() - 1 - i));
            }
        } else if (c == kCr) {
            head.column = 0;
        } else if (c == kLf) {
            head.EndLine();
        } else if (c == kFf) {
            head.column = 0;
            head.EndPage();
        } else if (c >= 0x20) {
            head.Put(c);
        }
    }
    if (!head.line.empty() || head.column > 0) head.EndLine();
    head.EndPage();
    return head.pages;
}

} // namespace rx
