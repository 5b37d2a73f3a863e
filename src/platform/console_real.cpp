// The console on a terminal: video memory shown through ncursesw, the cursor and
// its shape, the keyboard as (character, scan code) pairs, the bell, standard
// output before the screen, the restore of the terminal on every way out, the
// closing screen left under the shell prompt and the hand-over of queued
// keystrokes to the shell.
#include "platform/console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <curses.h>
#include <term.h>

#include "platform/cp437.h"
#include "platform/keys.h"

extern char** environ;

namespace rx {
namespace {

// ---------------------------------------------------------------------------
// State

// Video memory: (character, attribute) per cell. While the screen is shown and
// the terminal is large enough, the curses window holds exactly the translation
// of these cells, so a write that changes nothing is skipped.
std::array<uint8_t, kScreenCells* 2> video = [] {
    std::array<uint8_t, kScreenCells * 2> cells{};
    for (int i = 0; i < kScreenCells; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = 0x07;
    }
    return cells;
}();
uint8_t borderColour = 0;

int videoMode = -1; // -1 until asked
bool localeSet = false;
bool utf8 = false;

SCREEN* screen = nullptr;
WINDOW* keyPad = nullptr; // keys are read through a pad: wgetch never refreshes a pad
bool active = false;      // curses owns the terminal
bool shutDown = false;
bool repaintAll = false; // the terminal was written behind curses' back

int cursorRow = kScreenRows; // hidden until placed
int cursorColumn = 0;
int shownVisibility = -1; // what curs_set last got: -1 unknown, 0 hidden, 1 shown
int wantedShape = 0;      // 0 underline (the PC's shape until insert mode), 1 block
int shownShape = -1;
volatile sig_atomic_t shapeChanged = 0; // a shape was sent: reset it at the end

// Cursor shape strings: "set block", "set underline", "back to the user's shape".
std::string shapeBlock;
std::string shapeUnderline;
std::string shapeReset;

// Queued keystrokes: (character, scan code) pairs.
std::array<uint8_t, 30> queued{};
int queuedLength = 0;

// ---------------------------------------------------------------------------
// Small helpers on file descriptors and the environment

void WriteAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

void WriteAll(int fd, std::string_view text) {
    WriteAll(fd, text.data(), text.size());
}

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

void EnsureLocale() {
    if (localeSet) return;
    localeSet = true;
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// A terminfo string without its padding marks ($<5>, $<2*/>), for writing
// straight to the terminal from a signal handler.
std::string Unpadded(const char* capability) {
    std::string out;
    if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return out;
    for (const char* p = capability; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string Capability(const char* name) {
    return Unpadded(tigetstr(const_cast<char*>(name)));
}

// ---------------------------------------------------------------------------
// Glyphs: CP437 bytes as the terminal shows them

// The ASCII stand-in for a byte where neither Unicode nor the line-drawing set
// is available: lines and corners as - | + =, shades and blocks as #, arrows as
// < > ^ v, accented letters without their accents, '?' for the rest.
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

std::array<wchar_t, 256> wideGlyph{};  // UTF-8 locale
std::array<chtype, 256> narrowGlyph{}; // any other locale

void BuildGlyphs() {
    for (int i = 0; i < 256; ++i) {
        const auto byte = static_cast<uint8_t>(i);
        wchar_t wide = static_cast<wchar_t>(kCp437ToUnicode[i]);
        // A glyph the locale would not show in one column would shift the row.
        if (byte == 0 || ::wcwidth(wide) != 1) wide = byte == 0 ? L' ' : L'?';
        wideGlyph[i] = wide;
        const chtype acs = AcsFor(byte);
        narrowGlyph[i] =
            acs != 0 ? acs : static_cast<chtype>(static_cast<unsigned char>(AsciiFor(byte)));
    }
}

// ---------------------------------------------------------------------------
// Attributes: PC attribute bytes as curses attributes and colour pairs

struct CellStyle {
    attr_t attrs;
    short pair;
    bool hidden; // the monochrome adapter's invisible attribute
};
std::array<CellStyle, 256> styles{};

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
        styles[a] = style;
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
            init_pair(pair, cursesFg, kCursesColour[bg]);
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
        styles[a] = style;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void PutCell(int cell) {
    const uint8_t byte = video[2 * cell];
    const CellStyle& style = styles[video[2 * cell + 1]];
    const int row = cell / kScreenColumns;
    const int column = cell % kScreenColumns;
    const uint8_t shown = style.hidden ? ' ' : byte;
    if (utf8) {
        const wchar_t text[2] = {wideGlyph[shown], L'\0'};
        cchar_t cc;
        setcchar(&cc, text, style.attrs, style.pair, nullptr);
        // The bottom-right cell reports ERR (no room to advance) but is written.
        mvwadd_wch(stdscr, row, column, &cc);
    } else {
        mvwaddch(stdscr, row, column, narrowGlyph[shown] | style.attrs | COLOR_PAIR(style.pair));
    }
}

void DrawAll() {
    werase(stdscr);
    for (int cell = 0; cell < kScreenCells; ++cell) PutCell(cell);
}

bool TooSmall() {
    return LINES < kScreenRows || COLS < kScreenColumns;
}

void ShowNotice() {
    werase(stdscr);
    char size[64];
    std::snprintf(size, sizeof size, "(now %d x %d)", COLS, LINES);
    const char* notice[] = {"This program needs a terminal of at least",
                            "80 columns by 25 rows.",
                            size,
                            "",
                            "Make the window larger: drag its edge, or set the size",
                            "in the terminal's settings.",
                            "",
                            "Ctrl-C ends the program; lists keep their last saved state."};
    const int count = static_cast<int>(sizeof notice / sizeof notice[0]);
    const int top = LINES > count ? (LINES - count) / 2 : 0;
    for (int i = 0; i < count && top + i < LINES; ++i) {
        const int length = static_cast<int>(std::strlen(notice[i]));
        const int left = COLS > length ? (COLS - length) / 2 : 0;
        mvwaddnstr(stdscr, top + i, left, notice[i], COLS - left);
    }
    curs_set(0);
    shownVisibility = 0;
    wnoutrefresh(stdscr);
    doupdate();
}

void WriteShape(const std::string& text) {
    if (!text.empty()) WriteAll(STDOUT_FILENO, text);
}

void ResetShape() {
    if (shapeChanged) WriteShape(shapeReset);
    shapeChanged = 0;
    shownShape = -1;
}

// ---------------------------------------------------------------------------
// Restoring the terminal on every way out

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr int kFatalCount = static_cast<int>(sizeof kFatalSignals / sizeof kFatalSignals[0]);
struct sigaction previousActions[kFatalCount];
bool actionsSaved = false;
bool handlersInstalled = false;

// Read by the signal handler: the terminal modes to put back, and whether the
// full screen is up (then the reset string goes out first).
struct termios shellModes;
int modesFd = -1;
volatile sig_atomic_t restoreModes = 0;
volatile sig_atomic_t screenShown = 0;
std::array<char, 512> resetString{};
std::size_t resetLength = 0;
std::array<char, 32> shapeResetString{};
std::size_t shapeResetLength = 0;

void WriteFromHandler(const char* data, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(STDOUT_FILENO, data + done, length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void RestoreOnSignal(int signal) {
    const int savedErrno = errno;
    if (screenShown) {
        if (shapeChanged) WriteFromHandler(shapeResetString.data(), shapeResetLength);
        WriteFromHandler(resetString.data(), resetLength);
    }
    if (restoreModes) ::tcsetattr(modesFd, TCSANOW, &shellModes);
    // Die of the same signal with its default action once the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

// The dispositions to put back at the end: saved before curses installs its own.
void SaveSignalActions() {
    if (actionsSaved) return;
    actionsSaved = true;
    for (int i = 0; i < kFatalCount; ++i)
        ::sigaction(kFatalSignals[i], nullptr, &previousActions[i]);
}

void InstallSignalHandlers() {
    if (handlersInstalled) return;
    SaveSignalActions();
    handlersInstalled = true;
    struct sigaction action {};
    action.sa_handler = RestoreOnSignal;
    sigfillset(&action.sa_mask);
    for (int i = 0; i < kFatalCount; ++i) {
        // A signal the user's shell ignores (nohup) stays ignored.
        if (previousActions[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kFatalSignals[i], &action, nullptr);
    }
}

void RemoveSignalHandlers() {
    if (!handlersInstalled) return;
    handlersInstalled = false;
    actionsSaved = false;
    for (int i = 0; i < kFatalCount; ++i)
        ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
}

bool SaveShellModes() {
    if (restoreModes) return true;
    const int fd = ::isatty(STDIN_FILENO)    ? STDIN_FILENO
                   : ::isatty(STDOUT_FILENO) ? STDOUT_FILENO
                                             : -1;
    if (fd < 0 || ::tcgetattr(fd, &shellModes) != 0) return false;
    modesFd = fd;
    restoreModes = 1;
    return true;
}

// Attributes off, the normal cursor, keypad off, out of the alternate screen;
// and apart, the shape reset, sent only once the shape was changed.
void BuildResetString() {
    std::string reset =
        Capability("sgr0") + Capability("cnorm") + Capability("rmkx") + Capability("rmcup");
    if (reset.size() > resetString.size()) reset.resize(resetString.size());
    std::memcpy(resetString.data(), reset.data(), reset.size());
    resetLength = reset.size();
    const std::size_t shapeLength = std::min(shapeReset.size(), shapeResetString.size());
    std::memcpy(shapeResetString.data(), shapeReset.data(), shapeLength);
    shapeResetLength = shapeLength;
}

// Gives the terminal back to the shell: cursor shape, curses modes, alternate screen.
void EndScreen() {
    if (!active) return;
    ResetShape();
    curs_set(1);
    endwin();
    active = false;
    screenShown = 0;
}

void AtExitGuard() {
    if (active && !shutDown) {
        EndScreen();
        RemoveSignalHandlers();
    }
}

// ---------------------------------------------------------------------------
// Keys

// Private key codes are chosen at start-up above every code curses has bound.
struct Binding {
    const char* sequence;
    uint16_t scan;
};

constexpr Binding kBindings[] = {
    // F1-F10: the VT100 keypad, the VT220 function keys and the Linux console.
    {"\033OP", Scan::F1},
    {"\033OQ", Scan::F2},
    {"\033OR", Scan::F3},
    {"\033OS", Scan::F4},
    {"\033[11~", Scan::F1},
    {"\033[12~", Scan::F2},
    {"\033[13~", Scan::F3},
    {"\033[14~", Scan::F4},
    {"\033[15~", Scan::F5},
    {"\033[17~", Scan::F6},
    {"\033[18~", Scan::F7},
    {"\033[19~", Scan::F8},
    {"\033[20~", Scan::F9},
    {"\033[21~", Scan::F10},
    {"\033[[A", Scan::F1},
    {"\033[[B", Scan::F2},
    {"\033[[C", Scan::F3},
    {"\033[[D", Scan::F4},
    {"\033[[E", Scan::F5},
    // Home and End in their cursor, keypad, VT220 and rxvt forms.
    {"\033[H", Scan::Home},
    {"\033[F", Scan::End},
    {"\033OH", Scan::Home},
    {"\033OF", Scan::End},
    {"\033[1~", Scan::Home},
    {"\033[4~", Scan::End},
    {"\033[7~", Scan::Home},
    {"\033[8~", Scan::End},
    // The other editing and cursor keys in both cursor-key modes.
    {"\033[2~", Scan::Ins},
    {"\033[3~", Scan::Del},
    {"\033[5~", Scan::PgUp},
    {"\033[6~", Scan::PgDn},
    {"\033[A", Scan::Up},
    {"\033[B", Scan::Down},
    {"\033[C", Scan::Right},
    {"\033[D", Scan::Left},
    {"\033OA", Scan::Up},
    {"\033OB", Scan::Down},
    {"\033OC", Scan::Right},
    {"\033OD", Scan::Left},
    // Ctrl-Home and Ctrl-End: xterm's modifier form and rxvt's.
    {"\033[1;5H", Scan::CtrlHome},
    {"\033[1;5F", Scan::CtrlEnd},
    {"\033[7^", Scan::CtrlHome},
    {"\033[8^", Scan::CtrlEnd},
    // Alt-digits as the terminal sends them: Esc, then the digit.
    {"\0331", 0x78},
    {"\0332", 0x79},
    {"\0333", 0x7A},
    {"\0334", 0x7B},
    {"\0335", 0x7C},
    {"\0336", 0x7D},
    {"\0337", 0x7E},
    {"\0338", 0x7F},
    {"\0339", Scan::Alt9},
    {"\0330", Scan::Alt0},
};
constexpr int kBindingCount = static_cast<int>(sizeof kBindings / sizeof kBindings[0]);

// The numeric keypad in application mode (which the keypad-transmit mode of
// curses switches on in most terminals) sends SS3 sequences: they are the
// characters printed on the keys, as with Num Lock on a PC.
struct KeypadKey {
    const char* sequence;
    uint16_t ch;
};

constexpr KeypadKey kKeypad[] = {
    {"\033Op", '0'}, {"\033Oq", '1'}, {"\033Or", '2'},         {"\033Os", '3'}, {"\033Ot", '4'},
    {"\033Ou", '5'}, {"\033Ov", '6'}, {"\033Ow", '7'},         {"\033Ox", '8'}, {"\033Oy", '9'},
    {"\033On", '.'}, {"\033Ol", ','}, {"\033Ok", '+'},         {"\033Om", '-'}, {"\033Oj", '*'},
    {"\033Oo", '/'}, {"\033OX", '='}, {"\033OM", Char::Enter},
};
constexpr int kKeypadCount = static_cast<int>(sizeof kKeypad / sizeof kKeypad[0]);

// Private codes: the bindings, the terminal's own Ctrl-Home and Ctrl-End from
// terminfo, then the keypad.
constexpr int kKeypadIndex = kBindingCount + 2;
constexpr int kCodeCount = kKeypadIndex + kKeypadCount;

int privateBase = 0;
// Codes curses already gives some of the sequences above (kHOM5, ka1, kent).
struct Alias {
    int code;
    uint16_t ch;
    uint16_t scan;
};
std::array<Alias, kCodeCount> aliases{};
int aliasCount = 0;

void FindPrivateBase() {
    for (int base = KEY_MAX + 1;; base += kCodeCount) {
        bool free = true;
        for (int i = 0; i < kCodeCount && free; ++i) {
            if (char* bound = keybound(base + i, 0); bound != nullptr) {
                std::free(bound);
                free = false;
            }
        }
        if (free) {
            privateBase = base;
            return;
        }
    }
}

void Bind(const char* sequence, int index, uint16_t ch, uint16_t scan) {
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1) || sequence[0] == '\0')
        return;
    const int existing = key_defined(sequence);
    if (existing == 0) {
        define_key(sequence, privateBase + index);
    } else if (existing > 0 && aliasCount < kCodeCount) {
        aliases[aliasCount++] = Alias{existing, ch, scan};
    }
    // A sequence that is a prefix of a bound one (or the reverse) stays alone.
}

void BindKeys() {
    FindPrivateBase();
    aliasCount = 0;
    for (int i = 0; i < kBindingCount; ++i) Bind(kBindings[i].sequence, i, 0, kBindings[i].scan);
    Bind(tigetstr(const_cast<char*>("kHOM5")), kBindingCount, 0, Scan::CtrlHome);
    Bind(tigetstr(const_cast<char*>("kEND5")), kBindingCount + 1, 0, Scan::CtrlEnd);
    for (int i = 0; i < kKeypadCount; ++i)
        Bind(kKeypad[i].sequence, kKeypadIndex + i, kKeypad[i].ch, 0);
}

// The (character, scan code) pair of a private code; false for any other code.
bool PrivateKey(int code, uint16_t& ch, uint16_t& ext) {
    const int index = code - privateBase;
    ch = 0;
    ext = 0;
    if (index >= 0 && index < kBindingCount)
        ext = kBindings[index].scan;
    else if (index == kBindingCount)
        ext = Scan::CtrlHome;
    else if (index == kBindingCount + 1)
        ext = Scan::CtrlEnd;
    else if (index >= kKeypadIndex && index < kCodeCount)
        ch = kKeypad[index - kKeypadIndex].ch;
    else
        return false;
    return true;
}

// The scan code for a curses key code, or 0 for a key the program has no use for.
uint16_t ScanFor(int code) {
    if (code >= KEY_F(1) && code <= KEY_F(10))
        return static_cast<uint16_t>(Scan::F1 + (code - KEY_F(1)));
    switch (code) {
    case KEY_UP:
        return Scan::Up;
    case KEY_DOWN:
        return Scan::Down;
    case KEY_LEFT:
        return Scan::Left;
    case KEY_RIGHT:
        return Scan::Right;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
        return Scan::Home;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
        return Scan::End;
    case KEY_PPAGE:
    case KEY_A3:
        return Scan::PgUp;
    case KEY_NPAGE:
    case KEY_C3:
        return Scan::PgDn;
    case KEY_IC:
        return Scan::Ins;
    case KEY_DC:
        return Scan::Del;
    default:
        return 0;
    }
}

// The pair for a curses key code: the keypad and the sequences bound above
// first, as a terminfo code such as ka1 may stand for one of them. False for a
// key the program has no use for.
bool KeyFor(int code, uint16_t& ch, uint16_t& ext) {
    for (int i = 0; i < aliasCount; ++i) {
        if (aliases[i].code == code) {
            ch = aliases[i].ch;
            ext = aliases[i].scan;
            return true;
        }
    }
    if (PrivateKey(code, ch, ext)) return true;
    if (code == KEY_ENTER) {
        ch = Char::Enter;
        ext = 0;
        return true;
    }
    if (code == KEY_BACKSPACE) {
        ch = Char::Backspace;
        ext = 0;
        return true;
    }
    ch = 0;
    ext = ScanFor(code);
    return ext != 0;
}

// ---------------------------------------------------------------------------
// Starting the screen

int ComputeVideoMode() {
    if (const char* forced = std::getenv("ROSTERIX_MONOCHROME");
        forced && std::strcmp(forced, "1") == 0)
        return kMonochromeVideoMode;
    if (EnvironmentSet("NO_COLOR")) return kMonochromeVideoMode;
    // Terminfo alone, without taking over the terminal.
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return kMonochromeVideoMode;
    const int colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colours >= 8 ? kColourVideoMode : kMonochromeVideoMode;
}

// A terminal that cannot move its cursor (dumb, a printing terminal) would
// show the screen as one long line: it is refused as an unknown one is.
bool CanAddressCursor() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
    const char* cup = tigetstr(const_cast<char*>("cup"));
    const bool usable = cup != nullptr && cup != reinterpret_cast<const char*>(-1) &&
                        tigetflag(const_cast<char*>("hc")) <= 0;
    del_curterm(cur_term);
    return usable;
}

void PrepareShapes(const char* term) {
    const std::string termName = term != nullptr ? term : "";
    const char* set = tigetstr(const_cast<char*>("Ss"));
    if (termName.rfind("linux", 0) == 0) {
        shapeBlock = "\033[?6c";
        shapeUnderline = "\033[?2c";
        shapeReset = "\033[?0c";
    } else if (set != nullptr && set != reinterpret_cast<const char*>(-1)) {
        shapeBlock = Unpadded(tiparm(set, 2));
        shapeUnderline = Unpadded(tiparm(set, 4));
        // Style 0 is the shape the user set up in the terminal; terminfo's Se
        // is often a fixed steady block instead.
        shapeReset = Unpadded(tiparm(set, 0));
    }
}

void Flush();

void StartScreen() {
    if (active || shutDown) return;
    EnsureLocale();
    if (videoMode < 0) videoMode = ComputeVideoMode();
    SaveShellModes();
    SaveSignalActions();
    if (CanAddressCursor()) screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        const char* term = std::getenv("TERM");
        std::string message = "Cannot use the terminal";
        if (term != nullptr) message += std::string(" of type ") + term;
        message += ": set TERM to the terminal's type.\n";
        WriteAll(STDOUT_FILENO, message);
        std::exit(1);
    }
    set_term(screen);
    active = true;
    screenShown = 1;
    if (!EnvironmentSet("ESCDELAY")) set_escdelay(50);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    typeahead(-1);
    // Meta off: terminals that know the mode then send Alt-keys as Esc + key,
    // the form the Alt-digit bindings expect; wide input keeps all eight bits.
    meta(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    keyPad = newpad(1, 1);
    keypad(keyPad, TRUE);

    if (videoMode == kMonochromeVideoMode || !BuildColourStyles()) BuildMonochromeStyles();
    BuildGlyphs();
    BindKeys();
    PrepareShapes(std::getenv("TERM"));
    BuildResetString();
    InstallSignalHandlers();
    static bool guardRegistered = false;
    if (!guardRegistered) {
        guardRegistered = true;
        std::atexit(AtExitGuard);
    }
    shownVisibility = -1;
    shownShape = -1;
    DrawAll();
    Flush();
}

// ---------------------------------------------------------------------------
// Flushing, resizing, suspending

// Waits until the terminal is at least 80x25, showing the notice meanwhile;
// then the whole screen is drawn again from video memory.
void WaitForRoom();

void Flush() {
    if (TooSmall()) WaitForRoom();
    if (repaintAll) {
        clearok(curscr, TRUE);
        repaintAll = false;
    }
    const bool visible = cursorRow >= 0 && cursorRow < kScreenRows;
    if (visible) wmove(stdscr, cursorRow, cursorColumn);
    const int visibility = visible ? 1 : 0;
    if (visibility != shownVisibility) {
        curs_set(visibility);
        shownVisibility = visibility;
        shownShape = -1; // some terminals' cursor-normal also resets the shape
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (wantedShape >= 0 && wantedShape != shownShape) {
        shapeChanged = 1;
        WriteShape(wantedShape == 1 ? shapeBlock : shapeUnderline);
        shownShape = wantedShape;
    }
}

void Suspend() {
    ResetShape();
    endwin();
    screenShown = 0;
    struct sigaction defaultAction {};
    struct sigaction previous {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(SIGTSTP, &defaultAction, &previous);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // The whole job stops, as with the terminal's own suspend key, so a
    // wrapper (make run) gives the shell back too.
    ::kill(0, SIGTSTP);
    ::sigaction(SIGTSTP, &previous, nullptr);
    screenShown = 1;
    shownVisibility = -1;
    repaintAll = true;
    Flush();
}

// One key from curses: OK with a character, KEY_CODE_YES with a key code.
// The keyboard's end (a closed input) ends the program after the restore.
int NextKey(wint_t& key) {
    for (int failures = 0;; ++failures) {
        const int result = wget_wch(keyPad, &key);
        if (result != ERR) return result;
        if (failures >= 1000) {
            ConsoleShutdown();
            WriteAll(STDOUT_FILENO, "The keyboard input has ended.\n");
            std::exit(1);
        }
    }
}

// After an Esc from curses: a CSI or SS3 sequence that no binding knows
// (Shift-F1, Ctrl-Up) arrives as Esc and the rest of it, all at once. Reads that
// rest up to its final byte and drops it, so it neither backs out as Esc nor
// types its tail. True when a sequence was dropped; false for the Esc key, whose
// next key (if one came with it) is left to be read.
bool DroppedSequence() {
    wtimeout(keyPad, 0);
    wint_t key = 0;
    int result = wget_wch(keyPad, &key);
    const bool sequence = result == OK && (key == '[' || key == 'O');
    if (sequence) {
        const bool csi = key == '[';
        bool first = true;
        for (;;) {
            result = wget_wch(keyPad, &key);
            if (result != OK) break;
            // The Linux console's F1-F5 are Esc [ [ and a letter.
            if (csi && first && key == '[') {
                first = false;
                continue;
            }
            first = false;
            if (key >= 0x20 && key <= 0x3F) continue; // parameters and intermediates
            if (key >= 0x40 && key <= 0x7E) {
                result = ERR; // the final byte: nothing to put back
            }
            break;
        }
    }
    if (result == OK)
        unget_wch(key);
    else if (result == KEY_CODE_YES)
        ungetch(static_cast<int>(key));
    wtimeout(keyPad, -1);
    return sequence;
}

// Ctrl-C on the size notice: the terminal is given back and the program ends
// as an interrupt ends it. Lists keep what was last saved: a change not yet
// committed lives only in its shadow copy.
[[noreturn]] void EndFromNotice() {
    EndScreen();
    RemoveSignalHandlers();
    if (restoreModes) ::tcsetattr(modesFd, TCSANOW, &shellModes);
    restoreModes = 0;
    WriteAll(STDOUT_FILENO, "Rosterix ended by Ctrl-C.\n");
    ::signal(SIGINT, SIG_DFL);
    ::raise(SIGINT);
    ::_exit(130);
}

// Asks the terminal once to grow to at least 80x25, with the window-size
// request most emulators understand (the others ignore it).
void AskForRoom() {
    static bool asked = false;
    if (asked) return;
    asked = true;
    char request[32];
    std::snprintf(request, sizeof request, "\033[8;%d;%dt", std::max(LINES, kScreenRows),
                  std::max(COLS, kScreenColumns));
    WriteAll(STDOUT_FILENO, request);
}

void WaitForRoom() {
    AskForRoom();
    while (TooSmall()) {
        ShowNotice();
        wint_t key = 0;
        const int result = NextKey(key);
        if (result == OK && key == 26) Suspend();
        if (result == OK && key == 3) EndFromNotice();
    }
    DrawAll();
    shownVisibility = -1;
}

// One byte from standard input: waits up to timeoutMs (-1: for ever); -1 when
// none comes or the input has ended.
int ReadInputByte(int timeoutMs) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&input, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        unsigned char byte = 0;
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1 ? byte : -1;
    }
}

// One key on a terminal in non-canonical mode, all of its bytes read: Esc alone
// is 27; a key sending a sequence (an arrow, Alt and a key) is 0, as the
// extended keys' character is; a UTF-8 character is its first byte. -1 when
// the input has ended.
int ReadPlainSequence() {
    const int first = ReadInputByte(-1);
    if (first < 0) return -1;
    if (first == Char::Esc) {
        const char* delay = std::getenv("ESCDELAY");
        const int wait = delay != nullptr && *delay != '\0' ? std::atoi(delay) : 50;
        int byte = ReadInputByte(wait);
        if (byte < 0) return Char::Esc;
        if (byte == '[' || byte == 'O') {
            const bool csi = byte == '[';
            for (bool lead = true;; lead = false) {
                byte = ReadInputByte(wait);
                if (byte < 0) break;
                if (csi && lead && byte == '[') continue;   // the Linux console's F1-F5
                if (byte >= 0x20 && byte <= 0x3F) continue; // parameters and intermediates
                break;                                      // the final byte
            }
        }
        return 0;
    }
    // The continuation bytes of a UTF-8 character.
    int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    while (more-- > 0 && ReadInputByte(50) >= 0) {
    }
    return first;
}

} // namespace

// ---------------------------------------------------------------------------
// The interface

int GetVideoMode() {
    if (videoMode < 0) videoMode = ComputeVideoMode();
    return videoMode;
}

void VideoWrite(int firstCell, const uint8_t* cells, int count) {
    if (cells == nullptr || count <= 0 || firstCell >= kScreenCells) return;
    if (firstCell < 0) {
        cells += 2 * static_cast<std::ptrdiff_t>(-firstCell);
        count += firstCell;
        firstCell = 0;
    }
    if (count > kScreenCells - firstCell) count = kScreenCells - firstCell;
    for (int i = 0; i < count; ++i) {
        const int cell = firstCell + i;
        uint8_t* stored = &video[2 * cell];
        if (stored[0] == cells[2 * i] && stored[1] == cells[2 * i + 1]) continue;
        stored[0] = cells[2 * i];
        stored[1] = cells[2 * i + 1];
        if (active) PutCell(cell);
    }
}

void VideoFlush() {
    if (shutDown) return;
    if (!active) {
        StartScreen(); // draws and flushes everything
        return;
    }
    Flush();
}

void VideoSetBorder(uint8_t colour) {
    borderColour = colour & 0x0F;
}

void SetCursor(int row, int column) {
    cursorRow = row;
    cursorColumn = column < 0 ? 0 : column >= kScreenColumns ? kScreenColumns - 1 : column;
}

void GetCursor(int& row, int& column) {
    row = cursorRow;
    column = cursorColumn;
}

void SetCursorBlock(bool block) {
    wantedShape = block ? 1 : 0;
}

void ReadKey(uint16_t& ch, uint16_t& ext) {
    ch = Char::Esc;
    ext = 0;
    if (shutDown) return;
    if (!active) StartScreen();
    for (;;) {
        wint_t key = 0;
        const int result = NextKey(key);
        if (result == KEY_CODE_YES) {
            const int code = static_cast<int>(key);
            if (code == KEY_RESIZE) {
                if (TooSmall())
                    WaitForRoom();
                else
                    DrawAll();
                Flush();
                continue;
            }
            if (KeyFor(code, ch, ext)) return;
            continue;
        }
        if (key == Char::Esc && DroppedSequence()) continue;
        if (key == 26) { // Ctrl-Z
            Suspend();
            continue;
        }
        if (key == 127 || key == 8) {
            ch = Char::Backspace;
            return;
        }
        if (key == 10 || key == 13) { // a line feed (some keypads' Enter) is Enter
            ch = Char::Enter;
            return;
        }
        if (key >= 1 && key < 127) {
            ch = static_cast<uint16_t>(key);
            return;
        }
        // Other characters by their CP437 byte. Bytes below 20h and 7Fh stand for
        // control keys here, so a glyph that maps there (an arrow) is not typed.
        const int byte = UnicodeToCp437(static_cast<char32_t>(key));
        if (byte >= 0x80) {
            ch = static_cast<uint16_t>(byte);
            return;
        }
    }
}

void ReadKeyFlushed(uint16_t& ch, uint16_t& ext) {
    if (!active && !shutDown) StartScreen();
    if (active) flushinp();
    ReadKey(ch, ext);
}

void Bell() {
    if (active) {
        beep();
        return;
    }
    WriteAll(STDOUT_FILENO, "\a");
}

void WriteStandardOutput(std::string_view text) {
    std::fflush(stdout);
    WriteAll(STDOUT_FILENO, text);
    // Written over the full screen: the next flush paints it all again.
    if (active) repaintAll = true;
}

int ReadPlainKey() {
    if (active) {
        uint16_t ch = 0;
        uint16_t ext = 0;
        ReadKey(ch, ext);
        return ch;
    }
    if (!::isatty(STDIN_FILENO)) return -1;
    struct termios saved;
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
    // The signal handler puts the modes back should the program be stopped here.
    const bool hadModes = restoreModes != 0;
    if (!hadModes) {
        shellModes = saved;
        modesFd = STDIN_FILENO;
        restoreModes = 1;
    }
    InstallSignalHandlers();
    struct termios single = saved;
    single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    single.c_cc[VMIN] = 1;
    single.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &single);
    const int key = ReadPlainSequence();
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (!hadModes) {
        RemoveSignalHandlers();
        restoreModes = 0;
    }
    return key;
}

void QueueKeystrokes(const uint8_t* pairs, int length) {
    if (pairs == nullptr || length < 0) length = 0;
    if (length > static_cast<int>(queued.size())) length = static_cast<int>(queued.size());
    length &= ~1;
    std::memcpy(queued.data(), pairs, static_cast<std::size_t>(length));
    queuedLength = length;
}

namespace {

// Pushes the queued characters into the terminal's input, where the shell reads
// them as typed. Enter becomes what the shell's own line settings make of it.
// A command the user configured runs instead (RunCommandInstead).
bool PushKeystrokes() {
    if (!::isatty(STDIN_FILENO) || EnvironmentSet("SUDO_USER") ||
        EnvironmentSet("ROSTERIX_WP_COMMAND"))
        return false;
    for (int i = 0; i < queuedLength; i += 2) {
        char c = static_cast<char>(queued[i]);
        if (c == '\r' && restoreModes) {
            if (shellModes.c_iflag & IGNCR) continue;
            if (shellModes.c_iflag & ICRNL) c = '\n';
        }
        if (::ioctl(STDIN_FILENO, TIOCSTI, &c) != 0) return false;
    }
    return true;
}

// The command line the queued keystrokes spell, up to Enter.
std::string QueuedCommand() {
    std::string command;
    for (int i = 0; i < queuedLength; i += 2) {
        if (queued[i] == '\r') break;
        command += static_cast<char>(queued[i]);
    }
    return command;
}

// Whether name is an executable file in a directory of PATH.
bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (name.empty() || name.find('/') != std::string::npos || path == nullptr) return false;
    const std::string_view dirs = path;
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        std::string dir(dirs.substr(start, end - start));
        if (dir.empty()) dir = ".";
        if (::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// After the keys went to the shell: a line when their command names no program,
// as the shell's own "not found" would not say what to do.
void HintAtPushedCommand() {
    const std::string command = QueuedCommand();
    const std::string word = command.substr(0, command.find(' '));
    if (word.empty() || OnPath(word)) return;
    WriteAll(STDOUT_FILENO,
             "Rosterix: the shell now runs " + command +
                 ", which is no program on PATH: "
                 "unless your shell defines it, set ROSTERIX_WP_COMMAND to the command "
                 "that starts your word processor.\n");
}

void RunCommandInstead() {
    const char* configured = std::getenv("ROSTERIX_WP_COMMAND");
    const std::string command =
        configured != nullptr && configured[0] != '\0' ? std::string(configured) : QueuedCommand();
    if (command.empty()) return;
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    std::string text = command;
    char* argv[] = {shell, dashC, text.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, shell, nullptr, nullptr, argv, environ);
    if (error != 0) {
        WriteAll(STDOUT_FILENO,
                 "Could not start the command \"" + command + "\": " + std::strerror(error) + "\n");
        return;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        WriteAll(STDOUT_FILENO, "Could not start the command \"" + command +
                                    "\": set ROSTERIX_WP_COMMAND to the command to run.\n");
    }
}

// The closing screen as text: the rows above the cursor, blank rows at either
// end dropped (first is -1 when all are blank), trailing blanks trimmed.
struct ClosingRows {
    std::array<std::string, kScreenRows> rows;
    int first = -1;
    int end = -1;
};

ClosingRows ClosingText() {
    const int last = cursorRow >= 0 && cursorRow < kScreenRows ? cursorRow : kScreenRows;
    ClosingRows closing;
    auto& rows = closing.rows;
    int& first = closing.first;
    int& end = closing.end;
    for (int row = 0; row < last; ++row) {
        std::string& text = rows[row];
        int used = 0;
        for (int column = 0; column < kScreenColumns; ++column) {
            const int cell = row * kScreenColumns + column;
            uint8_t byte = video[2 * cell];
            if (styles[video[2 * cell + 1]].hidden) byte = ' ';
            if (byte == 0x00 || byte == ' ' || byte == 0xFF) {
                text += ' ';
                continue;
            }
            if (utf8)
                AppendUtf8(text, kCp437ToUnicode[byte]);
            else
                text += AsciiFor(byte);
            used = static_cast<int>(text.size());
        }
        text.resize(static_cast<std::size_t>(used));
        if (!text.empty()) {
            if (first < 0) first = row;
            end = row;
        }
    }
    return closing;
}

// After the alternate screen is left, the closing rows are printed where the
// shell goes on.
void PrintClosingRows() {
    const ClosingRows closing = ClosingText();
    if (closing.first < 0) return;
    std::string out;
    for (int row = closing.first; row <= closing.end; ++row) {
        out += closing.rows[row];
        out += '\n';
    }
    WriteAll(STDOUT_FILENO, out);
}

// A terminal without an alternate screen keeps the closing screen itself: the
// rows below the closing text are cleared, and the shell goes on just below it
// (curses leaves the cursor on the bottom row).
bool HasAlternateScreen() {
    const char* enter = tigetstr(const_cast<char*>("smcup"));
    return enter != nullptr && enter != reinterpret_cast<const char*>(-1) && enter[0] != '\0';
}

std::string KeepClosingRows() {
    const int below = ClosingText().end + 1;
    for (int row = below; row < LINES; ++row) {
        wmove(stdscr, row, 0);
        wclrtoeol(stdscr);
    }
    cursorRow = kScreenRows; // hidden while the rows are cleared
    Flush();
    if (below >= LINES) return "\n";
    const char* cup = tigetstr(const_cast<char*>("cup"));
    if (cup == nullptr || cup == reinterpret_cast<const char*>(-1)) return "";
    return Unpadded(tiparm(cup, below, 0));
}

} // namespace

void ConsoleShutdown() {
    if (shutDown) return;
    shutDown = true;
    EnsureLocale();
    bool handedOver = queuedLength == 0;
    bool pushed = false;
    if (active) {
        // Pushed while the terminal still neither echoes nor edits lines.
        if (!handedOver) handedOver = pushed = PushKeystrokes();
        const bool alternate = HasAlternateScreen();
        const std::string below = alternate ? std::string() : KeepClosingRows();
        EndScreen();
        RemoveSignalHandlers();
        restoreModes = 0;
        if (alternate)
            PrintClosingRows();
        else
            WriteAll(STDOUT_FILENO, below);
    } else if (!handedOver) {
        handedOver = pushed = PushKeystrokes();
    }
    if (pushed) HintAtPushedCommand();
    if (!handedOver) RunCommandInstead();
}

} // namespace rx
