// One full-screen change on the real terminal, made by the program's console
// (video memory written, flushed and shown) or by ncurses alone (the same cells
// written row by row, then one update): run under callgrind by
// benchmarks/outside/screen_flush.py, which counts the instructions of Change.
//     rosterix_screen_flush program|ncurses
#include <curses.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/cp437.h"

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// Screen n (0 or 1): every cell differs between the two, in character and
// attribute; rows alternate between two attributes.
std::array<uint8_t, kRows * kColumns * 2> Screen(int n) {
    std::array<uint8_t, kRows * kColumns * 2> cells{};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int i = r * kColumns + c;
            cells[2 * i] = static_cast<uint8_t>('A' + (r + c + 7 * n) % 26);
            cells[2 * i + 1] = n == 0 ? 0x1F : (r % 2 == 0 ? 0x70 : 0x1E);
        }
    }
    return cells;
}

// ncurses alone: PC attribute a as a pair made for it.
short PairOf(uint8_t attribute) {
    static constexpr short kColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                         COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    static std::array<bool, 256> made{};
    const short pair = static_cast<short>(attribute + 1);
    if (!made[attribute]) {
        init_pair(pair, static_cast<short>(kColour[attribute & 7] + (attribute & 8)),
                  kColour[(attribute >> 4) & 7]);
        made[attribute] = true;
    }
    return pair;
}

void DrawWithNcurses(const std::array<uint8_t, kRows * kColumns * 2>& cells) {
    std::array<cchar_t, kColumns> row;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int i = r * kColumns + c;
            const wchar_t text[2] = {static_cast<wchar_t>(rx::kCp437ToUnicode[cells[2 * i]]), 0};
            setcchar(&row[static_cast<std::size_t>(c)], text, A_NORMAL, PairOf(cells[2 * i + 1]),
                     nullptr);
        }
        mvwadd_wchnstr(stdscr, r, 0, row.data(), kColumns);
    }
    wnoutrefresh(stdscr);
    doupdate();
}

bool program = true;

} // namespace

// The change that is measured.
extern "C" __attribute__((noinline)) void Change(const uint8_t* cells) {
    if (program) {
        rx::VideoWrite(0, cells, kRows * kColumns);
        rx::VideoFlush();
        rx::ShowFlushedScreen();
    } else {
        std::array<uint8_t, kRows * kColumns * 2> copy;
        std::memcpy(copy.data(), cells, copy.size());
        DrawWithNcurses(copy);
    }
}

int main(int argc, char** argv) {
    program = !(argc > 1 && std::strcmp(argv[1], "ncurses") == 0);
    const auto first = Screen(0);
    const auto second = Screen(1);
    if (program) {
        rx::VideoWrite(0, first.data(), kRows * kColumns);
        rx::VideoFlush();
        rx::ShowFlushedScreen();
        Change(second.data());
        rx::ConsoleShutdown();
    } else {
        std::setlocale(LC_ALL, "");
        newterm(nullptr, stdout, stdin);
        start_color();
        use_default_colors();
        DrawWithNcurses(first);
        Change(second.data());
        endwin();
    }
    return 0;
}
