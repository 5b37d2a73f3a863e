// A small program for the terminal tests: shows each key that ReadKey returns as
// its (character, scan code) pair, over a row of attribute samples and a row of
// CP437 glyphs. Ctrl-V hides or shows the cursor, Ctrl-B switches its shape,
// Ctrl-G rings the bell and Ctrl-X ends with a closing screen (cursor at row 22,
// or hidden if it was); given the argument "queue", the end also queues W, P,
// Enter for the shell.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/console.h"

namespace {

std::array<uint8_t, rx::kScreenCells * 2> cells{};

void Clear() {
    for (int i = 0; i < rx::kScreenCells; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = 0x07;
    }
}

void Put(int row, int column, const char* text, uint8_t attr) {
    for (int i = 0; text[i] != '\0' && column + i < rx::kScreenColumns; ++i) {
        const int cell = row * rx::kScreenColumns + column + i;
        cells[2 * cell] = static_cast<uint8_t>(text[i]);
        cells[2 * cell + 1] = attr;
    }
}

void Show() {
    rx::VideoWrite(0, cells.data(), rx::kScreenCells);
    rx::VideoFlush();
}

void DrawSamples() {
    Put(0, 0, "keyecho: press keys; Ctrl-X ends", 0x1F);
    Put(1, 0, "REVERSE", 0x70);
    Put(1, 8, "UNDERLINE", 0x01);
    Put(1, 18, "BRIGHT", 0x0F);
    Put(1, 25, "BLINK", 0x87);
    Put(1, 31, "YELLOWONBLUE", 0x1E);
    Put(1, 44, "HIDDEN", 0x00);
    Put(1, 51, "NORMAL", 0x07);
    // Box corners and lines, double lines, e acute, shades and the smiley.
    static const char glyphs[] = "\xDA\xC4\xBF\xB3\xC0\xD9\xCD\xBA \x82 \xB0\xB1\xB2\xDB \x01";
    Put(2, 0, glyphs, 0x07);
    Put(2, 20, "GLYPHS", 0x07);
    // The bottom-right cell, which a terminal reaches without scrolling.
    Put(24, 79, "#", 0x07);
}

} // namespace

int main(int argc, char** argv) {
    const bool queue = argc > 1 && std::strcmp(argv[1], "queue") == 0;
    Clear();
    DrawSamples();
    bool hidden = false;
    bool block = false;
    rx::SetCursor(24, 22);
    Show();
    for (int count = 1;; ++count) {
        uint16_t ch = 0;
        uint16_t ext = 0;
        rx::ReadKey(ch, ext);
        char line[40];
        std::snprintf(line, sizeof line, "KEY %04d ch=%02X ext=%02X", count, ch, ext);
        Put(4 + (count - 1) % 20, 0, line, 0x07);
        std::snprintf(line, sizeof line, "LAST %04d ch=%02X ext=%02X", count, ch, ext);
        Put(24, 0, line, 0x07);
        if (ch == 24) break;
        if (ch == 22) hidden = !hidden;
        if (ch == 2) {
            block = !block;
            rx::SetCursorBlock(block);
        }
        if (ch == 7) rx::Bell();
        rx::SetCursor(hidden ? 25 : 24, 22);
        Show();
    }
    Clear();
    Put(0, 0, "keyecho closing screen", 0x07);
    static const char box[] = "\xC9\xCD\xCD\xBB caf\x82";
    Put(1, 0, box, 0x07);
    Put(23, 0, "below the cursor row", 0x07);
    // The closing screen keeps the cursor hidden if it was (then every row stays).
    rx::SetCursor(hidden ? 25 : 22, 0);
    Show();
    if (queue) {
        static const uint8_t keys[] = {0x57, 0x1E, 0x50, 0x27, 0x0D, 0x1C};
        rx::QueueKeystrokes(keys, sizeof keys);
    }
    rx::ConsoleShutdown();
    return 0;
}
