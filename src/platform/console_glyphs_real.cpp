// Glyph output of the terminal console: CP437 bytes as Unicode, line-drawing
// or ASCII glyphs, PC attributes as curses attributes and colour pairs.
#include <wchar.h>

#include <algorithm>
#include <array>

#include <curses.h>

#include "platform/console_terminal.h"
#include "platform/cp437.h"

namespace rx::terminal {

// ---------------------------------------------------------------------------
// Glyphs: CP437 bytes as the terminal shows them

// Lines and corners as - | + =, shades and blocks as #, arrows as < > ^ v,
// accented letters without their accents, '?' for the rest.
char AsciiFor(uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) return static_cast<char>(byte);
    static constexpr char kControls[] = " ??????.????????"
                                        "><??????^v><??^v";                              // 00h-1Fh
    static constexpr char kLatin[] = "CueaaaaceeeiiiAAE??ooouuyOU?????aiounN";           // 80h-A5h
    static constexpr char kBoxes[] = "###|++++++|+++++++++-++++++++=+++++++++++++#####"; // B0h-DFh
    if (byte < 0x20) return kControls[byte];
    if (byte >= 0x80 && byte <= 0xA5) return kLatin[byte - 0x80];
    if (byte >= 0xB0 && byte <= 0xDF) return kBoxes[byte - 0xB0];
    if (byte == 0xF9 || byte == 0xFA) return '.';
    if (byte == 0xFE) return '#';
    if (byte == 0xFF) return ' ';
    return '?';
}

namespace {

// The line-drawing character for a byte, or 0 when it has none, by its letter
// in the terminal's alternate character set. Double lines become single ones.
// The set is the terminal's: only after start-up.
chtype AcsFor(uint8_t byte) {
    static constexpr char kBoxes[] = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl00000"; // B0h-DFh
    struct Symbol {
        uint8_t byte;
        char letter;
    };
    static constexpr Symbol kSymbols[] = {
        {0x04, '`'}, {0x07, '~'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'},
        {0x1B, ','}, {0x1E, '-'}, {0x1F, '.'}, {0x9C, '}'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'},
        {0xF3, 'y'}, {0xF8, 'f'}, {0xF9, '~'}, {0xFA, '~'}, {0xFE, '0'},
    };
    char letter = 0;
    if (byte >= 0xB0 && byte <= 0xDF) letter = kBoxes[byte - 0xB0];
    for (const Symbol& symbol : kSymbols)
        if (symbol.byte == byte) letter = symbol.letter;
    return letter != 0 ? NCURSES_ACS(letter) : 0;
}

// ---------------------------------------------------------------------------
// Attributes: PC attribute bytes as curses attributes and colour pairs

struct CellStyle {
    attr_t attrs;
    short pair;
    bool hidden; // the monochrome adapter's invisible attribute
};

// What a cell shows for each byte and attribute, built at start-up.
struct GlyphState {
    std::array<wchar_t, 256> wide{};  // UTF-8 locale
    std::array<chtype, 256> narrow{}; // any other locale
    std::array<CellStyle, 256> styles{};
};
GlyphState glyphs;

// Colour pairs are made in curses when a cell first shows one: a screen uses
// few of the 128, and making each costs more than drawing a screen.
struct PairColours {
    short foreground, background;
    bool made;
};
std::array<PairColours, 16 * 8 + 1> pairColours = [] {
    std::array<PairColours, 16 * 8 + 1> pairs{};
    for (PairColours& p : pairs) p.made = true; // none to make until colours are set up
    return pairs;
}();

void UsePair(short pair) {
    PairColours& p = pairColours[static_cast<std::size_t>(pair)];
    if (p.made) return;
    init_pair(pair, p.foreground, p.background);
    p.made = true;
}

// Per attribute byte, a curses cell of its style holding a blank.
std::array<cchar_t, 256> styleCells{};

} // namespace

void BuildGlyphs() {
    for (int i = 0; i < 256; ++i) {
        const auto byte = static_cast<uint8_t>(i);
        wchar_t wide = static_cast<wchar_t>(kCp437ToUnicode[i]);
        // A glyph the locale would not show in one column would shift the row.
        if (byte == 0 || ::wcwidth(wide) != 1) wide = byte == 0 ? L' ' : L'?';
        glyphs.wide[i] = wide;
        const chtype acs = AcsFor(byte);
        glyphs.narrow[i] =
            acs != 0 ? acs : static_cast<chtype>(static_cast<unsigned char>(AsciiFor(byte)));
    }
}

namespace {

// PC colour n is curses colour kCursesColour[n & 7] (PC 1 is blue, curses 1 red).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void BuildMonochromeStyles() {
    for (int a = 0; a < 256; ++a) {
        CellStyle style{A_NORMAL, 0, false};
        const int base = a & 0x77;
        if (base == 0x00) {
            style.hidden = true;
        } else {
            if (base == 0x01) style.attrs |= A_UNDERLINE;
            if (base == 0x70) style.attrs |= A_REVERSE;
            if (a & 0x08) style.attrs |= A_BOLD;
            if (a & 0x80) style.attrs |= A_BLINK;
        }
        glyphs.styles[a] = style;
    }
}

// Colour pairs: one per (foreground, background) with 8 backgrounds and 16 or 8
// foregrounds. With pairs to spare, pair = index + 1; with exactly enough, white
// on black (index 7) takes pair 0, which assume_default_colors makes white on
// black, and black on black takes pair 7.
bool BuildColourStyles() {
    if (!has_colors() || start_color() == ERR) return false;
    int foregrounds = COLORS >= 16 ? 16 : 8;
    if (foregrounds == 16 && COLOR_PAIRS < 16 * 8) foregrounds = 8;
    const int count = foregrounds * 8;
    if (COLORS < 8 || COLOR_PAIRS < count) return false;
    const bool spare = COLOR_PAIRS > count;
    // curses returns the terminal to pair 0 after every update. With pairs to
    // spare no cell uses pair 0, so it can be the terminal's own colours, whose
    // reset is the shortest; otherwise it must be white on black.
    if (spare)
        use_default_colors();
    else
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    auto pairFor = [&](int index) -> short {
        if (spare) return static_cast<short>(index + 1);
        if (index == 7) return 0;
        if (index == 0) return 7;
        return static_cast<short>(index);
    };
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < foregrounds; ++fg) {
            const short pair = pairFor(bg * foregrounds + fg);
            if (pair == 0) continue;
            const short cursesFg = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
            pairColours[static_cast<std::size_t>(pair)] = {cursesFg, kCursesColour[bg], false};
        }
    }
    for (int a = 0; a < 256; ++a) {
        int fg = a & 0x0F;
        const int bg = (a >> 4) & 0x07;
        CellStyle style{A_NORMAL, 0, false};
        if (foregrounds == 8) {
            if (fg & 0x08) style.attrs |= A_BOLD;
            fg &= 0x07;
        }
        if (a & 0x80) style.attrs |= A_BLINK;
        style.pair = pairFor(bg * foregrounds + fg);
        glyphs.styles[a] = style;
    }
    return true;
}

} // namespace

void BuildStyles(bool monochrome) {
    if (monochrome || !BuildColourStyles()) BuildMonochromeStyles();
    for (std::size_t a = 0; a < 256; ++a)
        setcchar(&styleCells[a], L" ", glyphs.styles[a].attrs, glyphs.styles[a].pair, nullptr);
}

bool HiddenAttribute(uint8_t attribute) {
    return glyphs.styles[attribute].hidden;
}

void PutRow(int row, int column, const uint8_t* cells, int count, bool utf8) {
    count = std::clamp(count, 0, kRowCells);
    if (utf8) {
        std::array<cchar_t, kRowCells> run;
        for (int i = 0; i < count; ++i) {
            const uint8_t attribute = cells[2 * i + 1];
            const CellStyle& style = glyphs.styles[attribute];
            UsePair(style.pair);
            cchar_t& cell = run[static_cast<std::size_t>(i)];
            cell = styleCells[attribute];
            cell.chars[0] = glyphs.wide[style.hidden ? ' ' : cells[2 * i]];
        }
        mvwadd_wchnstr(stdscr, row, column, run.data(), count);
    } else {
        std::array<chtype, kRowCells> run;
        for (int i = 0; i < count; ++i) {
            const CellStyle& style = glyphs.styles[cells[2 * i + 1]];
            UsePair(style.pair);
            run[static_cast<std::size_t>(i)] = glyphs.narrow[style.hidden ? ' ' : cells[2 * i]] |
                                               style.attrs | COLOR_PAIR(style.pair);
        }
        mvwaddchnstr(stdscr, row, column, run.data(), count);
    }
}

} // namespace rx::terminal
