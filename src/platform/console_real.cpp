// The console on a terminal: video memory shown through ncursesw, the cursor and
// its shape, standard output before the screen, the screen's start, resize and
// suspend, and the closing screen left under the shell prompt. Its parts:
// console_glyphs_real.cpp (glyph output), console_keys_real.cpp (key reading),
// console_restore_real.cpp (terminal restore), console_handover_real.cpp (the
// hand-over of queued keystrokes to the shell), console_terminfo_real.cpp
// (helpers).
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

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <curses.h>
#include <term.h>

#include "platform/console_terminal.h"
#include "platform/cp437.h"
#include "platform/keys.h"

namespace rx {

using namespace terminal;

namespace {

// ---------------------------------------------------------------------------
// State

struct ScreenState {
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
    bool active = false; // curses owns the terminal
    bool shutDown = false;
    bool repaintAll = false;  // the terminal was written behind curses' back
    bool flushWanted = false; // VideoFlush came since the terminal was last updated

    int cursorRow = kScreenRows; // hidden until placed
    int cursorColumn = 0;
    int shownVisibility = -1; // what curs_set last got: -1 unknown, 0 hidden, 1 shown
    int wantedShape = 0;      // 0 underline (the PC's shape until insert mode), 1 block
    int shownShape = -1;

    // Cursor shape strings: "set block", "set underline", "back to the user's shape".
    std::string shapeBlock;
    std::string shapeUnderline;
    std::string shapeReset;
};
ScreenState console;

void EnsureLocale() {
    if (console.localeSet) return;
    console.localeSet = true;
    // Only the character set: it tells curses and the screen how to write
    // characters. Numbers, dates and messages stay as the C locale has them.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    console.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// ---------------------------------------------------------------------------
// Drawing

// Cells first .. first + count - 1 of video memory into the curses window, a
// run per row.
void PutCells(int first, int count) {
    static_assert(terminal::kRowCells == kScreenColumns);
    while (count > 0) {
        const int column = first % kScreenColumns;
        const int inRow = std::min(count, kScreenColumns - column);
        terminal::PutRow(first / kScreenColumns, column, &console.video[2 * first], inRow,
                         console.utf8);
        first += inRow;
        count -= inRow;
    }
}

void DrawAll() {
    werase(stdscr);
    PutCells(0, kScreenCells);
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
    console.shownVisibility = 0;
    wnoutrefresh(stdscr);
    doupdate();
}

void WriteShape(const std::string& text) {
    if (!text.empty()) WriteAll(STDOUT_FILENO, text);
}

void ResetShape() {
    if (ShapeChanged()) WriteShape(console.shapeReset);
    SetShapeChanged(false);
    console.shownShape = -1;
}

// Gives the terminal back to the shell: cursor shape, curses modes, alternate screen.
void EndScreen() {
    if (!console.active) return;
    ResetShape();
    curs_set(1);
    endwin();
    console.active = false;
    SetScreenShown(false);
}

void AtExitGuard() {
    if (console.active && !console.shutDown) {
        EndScreen();
        RemoveSignalHandlers();
    }
}

// ---------------------------------------------------------------------------
// Starting the screen

// The terminal as curses opens it, once, before the screen starts: the one
// reading of its terminfo entry, which tells its colours and whether it can
// move its cursor. curses changes the terminal's modes when it opens it; they
// are put back at once, so nothing changes until the screen starts.
struct OpenedTerminal {
    bool opened = false;
    SCREEN* screen = nullptr; // opened, not yet started
    int colours = -1;
    bool addressable = false;
};
OpenedTerminal opened;

void OpenTerminal() {
    if (opened.opened) return;
    opened.opened = true;
    EnsureLocale();
    const int fd = ::isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1;
    struct termios before {};
    const bool saved = fd >= 0 && ::tcgetattr(fd, &before) == 0;
    SaveSignalActions(); // the shell's, before curses installs its own
    opened.screen = newterm(nullptr, stdout, stdin);
    if (opened.screen == nullptr) return;
    opened.colours = tigetnum(const_cast<char*>("colors"));
    // A terminal that cannot move its cursor (dumb, a printing terminal) would
    // show the screen as one long line: it is refused as an unknown one is.
    const char* cup = tigetstr(const_cast<char*>("cup"));
    opened.addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1) &&
                         tigetflag(const_cast<char*>("hc")) <= 0;
    if (saved) ::tcsetattr(fd, TCSANOW, &before);
}

int ComputeVideoMode() {
    if (const char* forced = std::getenv("ROSTERIX_MONOCHROME");
        forced && std::strcmp(forced, "1") == 0)
        return kMonochromeVideoMode;
    if (EnvironmentSet("NO_COLOR")) return kMonochromeVideoMode;
    OpenTerminal();
    return opened.colours >= 8 ? kColourVideoMode : kMonochromeVideoMode;
}

// The curses screen to start: the one opened before, the first time; a new
// one after the screen was ended. nullptr for a terminal that cannot be used.
SCREEN* ScreenToStart() {
    OpenTerminal();
    if (!opened.addressable) return nullptr;
    if (opened.screen == nullptr) return newterm(nullptr, stdout, stdin);
    SCREEN* screen = opened.screen;
    opened.screen = nullptr;
    set_term(screen);
    reset_prog_mode(); // the modes curses set when it opened the terminal
    return screen;
}

void PrepareShapes(const char* term) {
    const std::string termName = term != nullptr ? term : "";
    const char* set = tigetstr(const_cast<char*>("Ss"));
    if (termName.rfind("linux", 0) == 0) {
        console.shapeBlock = "\033[?6c";
        console.shapeUnderline = "\033[?2c";
        console.shapeReset = "\033[?0c";
    } else if (set != nullptr && set != reinterpret_cast<const char*>(-1)) {
        console.shapeBlock = Unpadded(tiparm(set, 2));
        console.shapeUnderline = Unpadded(tiparm(set, 4));
        // Style 0 is the shape the user set up in the terminal; terminfo's Se
        // is often a fixed steady block instead.
        console.shapeReset = Unpadded(tiparm(set, 0));
    }
}

void Flush();

void StartScreen() {
    if (console.active || console.shutDown) return;
    EnsureLocale();
    if (console.videoMode < 0) console.videoMode = ComputeVideoMode();
    SaveShellModes();
    SaveSignalActions();
    console.screen = ScreenToStart();
    if (console.screen == nullptr) {
        const char* term = std::getenv("TERM");
        std::string message = "Cannot use the terminal";
        if (term != nullptr) message += std::string(" of type ") + term;
        message += ": set TERM to the terminal's type.\n";
        WriteAll(STDOUT_FILENO, message);
        std::exit(1);
    }
    set_term(console.screen);
    console.active = true;
    SetScreenShown(true);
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

    BuildStyles(console.videoMode == kMonochromeVideoMode);
    BuildGlyphs();
    StartKeys();
    PrepareShapes(std::getenv("TERM"));
    BuildResetString(console.shapeReset);
    InstallSignalHandlers();
    static bool guardRegistered = false;
    if (!guardRegistered) {
        guardRegistered = true;
        std::atexit(AtExitGuard);
    }
    console.shownVisibility = -1;
    console.shownShape = -1;
    DrawAll();
    Flush();
}

// ---------------------------------------------------------------------------
// Flushing, resizing, suspending

// Waits until the terminal is at least 80x25, showing the notice meanwhile;
// then the whole screen is drawn again from video memory.
void WaitForRoom();

void Flush() {
    console.flushWanted = false;
    if (TooSmall()) WaitForRoom();
    if (console.repaintAll) {
        clearok(curscr, TRUE);
        console.repaintAll = false;
    }
    const bool visible = console.cursorRow >= 0 && console.cursorRow < kScreenRows;
    if (visible) wmove(stdscr, console.cursorRow, console.cursorColumn);
    const int visibility = visible ? 1 : 0;
    if (visibility != console.shownVisibility) {
        curs_set(visibility);
        console.shownVisibility = visibility;
        console.shownShape = -1; // some terminals' cursor-normal also resets the shape
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (console.wantedShape >= 0 && console.wantedShape != console.shownShape) {
        SetShapeChanged(true);
        WriteShape(console.wantedShape == 1 ? console.shapeBlock : console.shapeUnderline);
        console.shownShape = console.wantedShape;
    }
}

void Suspend() {
    ResetShape();
    endwin();
    SetScreenShown(false);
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
    SetScreenShown(true);
    console.shownVisibility = -1;
    console.repaintAll = true;
    Flush();
}

// Ctrl-C on the size notice: the terminal is given back and the program ends
// as an interrupt ends it. Lists keep what was last saved: a change not yet
// committed lives only in its shadow copy.
[[noreturn]] void EndFromNotice() {
    EndScreen();
    RemoveSignalHandlers();
    RestoreShellModes();
    ForgetShellModes();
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
    console.shownVisibility = -1;
}

} // namespace

// ---------------------------------------------------------------------------
// The interface

int GetVideoMode() {
    if (console.videoMode < 0) console.videoMode = ComputeVideoMode();
    return console.videoMode;
}

void VideoWrite(int firstCell, const uint8_t* cells, int count) {
    if (cells == nullptr || count <= 0 || firstCell >= kScreenCells) return;
    if (firstCell < 0) {
        cells += 2 * static_cast<std::ptrdiff_t>(-firstCell);
        count += firstCell;
        firstCell = 0;
    }
    if (count > kScreenCells - firstCell) count = kScreenCells - firstCell;
    // Each run of changed cells goes into the window at once.
    int runStart = -1;
    for (int i = 0; i < count; ++i) {
        const int cell = firstCell + i;
        uint8_t* stored = &console.video[2 * cell];
        if (stored[0] == cells[2 * i] && stored[1] == cells[2 * i + 1]) {
            if (runStart >= 0 && console.active) PutCells(runStart, cell - runStart);
            runStart = -1;
            continue;
        }
        stored[0] = cells[2 * i];
        stored[1] = cells[2 * i + 1];
        if (runStart < 0) runStart = cell;
    }
    if (runStart >= 0 && console.active) PutCells(runStart, firstCell + count - runStart);
}

// The terminal is updated once for all the flushes that come before the
// program next waits (ShowFlushedScreen): a screen drawn field by field costs
// one update, not one for each field.
void VideoFlush() {
    if (console.shutDown || HangUpSignal() != 0) return; // a hang-up: nothing more is written
    if (!console.active) {
        StartScreen(); // draws and flushes everything
        return;
    }
    console.flushWanted = true;
}

void ShowFlushedScreen() {
    if (!console.flushWanted || !console.active || console.shutDown || HangUpSignal() != 0) return;
    Flush();
}

void VideoSetBorder(uint8_t colour) {
    console.borderColour = colour & 0x0F;
}

void SetCursor(int row, int column) {
    console.cursorRow = row;
    console.cursorColumn = column < 0 ? 0 : column >= kScreenColumns ? kScreenColumns - 1 : column;
}

void GetCursor(int& row, int& column) {
    row = console.cursorRow;
    column = console.cursorColumn;
}

void SetCursorBlock(bool block) {
    console.wantedShape = block ? 1 : 0;
}

// A hang-up while the record form keeps what was typed: F10, a few times at
// most, while the form is on; then the end.
void HangUpKey(uint16_t& ch, uint16_t& ext) {
    static int f10Left = 4;
    if (!KeepingOnHangUp() || f10Left-- <= 0) EndAfterHangUp();
    ch = 0;
    ext = Scan::F10;
}

void ReadKey(uint16_t& ch, uint16_t& ext) {
    ch = Char::Esc;
    ext = 0;
    if (console.shutDown) return;
    if (HangUpSignal() != 0) return HangUpKey(ch, ext);
    if (!console.active) StartScreen();
    ShowFlushedScreen();
    for (;;) {
        wint_t key = 0;
        const int result = NextKey(key);
        if (result == ERR) return HangUpKey(ch, ext); // NextKey ends the program otherwise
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
        if (key == 0) continue;
        // Other characters by their CP437 byte. Bytes below 20h and 7Fh stand for
        // control keys here, so a glyph that maps there (an arrow) is not typed:
        // it comes, as a character CP437 lacks does, as Scan::Unstorable.
        const int byte = UnicodeToCp437(static_cast<char32_t>(key));
        if (byte >= 0x80) {
            ch = static_cast<uint16_t>(byte);
        } else {
            ch = 0;
            ext = Scan::Unstorable;
        }
        return;
    }
}

void ReadKeyFlushed(uint16_t& ch, uint16_t& ext) {
    if (!console.active && !console.shutDown) StartScreen();
    if (console.active && HangUpSignal() == 0) flushinp();
    ReadKey(ch, ext);
}

void KeepOnHangUp(bool on) {
    SetKeepOnHangUp(on);
}

bool HangUpCame() {
    return HangUpSignal() != 0;
}

void Bell() {
    if (HangUpSignal() != 0) return;
    if (console.active) {
        ShowFlushedScreen();
        beep();
        return;
    }
    WriteAll(STDOUT_FILENO, "\a");
}

void WriteStandardOutput(std::string_view text) {
    ShowFlushedScreen();
    std::fflush(stdout);
    WriteAll(STDOUT_FILENO, text);
    // Written over the full screen: the next flush paints it all again.
    if (console.active) console.repaintAll = true;
}

int ReadPlainKey() {
    if (console.active) {
        uint16_t ch = 0;
        uint16_t ext = 0;
        ReadKey(ch, ext);
        return ch;
    }
    if (!::isatty(STDIN_FILENO)) return -1;
    struct termios saved;
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
    // The signal handler puts the modes back should the program be stopped here.
    const bool hadModes = AdoptShellModes(saved);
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
        ForgetShellModes();
    }
    return key;
}

namespace {

// The closing screen as text: the rows above the cursor, blank rows at either
// end dropped (first is -1 when all are blank), trailing blanks trimmed.
struct ClosingRows {
    std::array<std::string, kScreenRows> rows;
    int first = -1;
    int end = -1;
};

ClosingRows ClosingText() {
    const int last =
        console.cursorRow >= 0 && console.cursorRow < kScreenRows ? console.cursorRow : kScreenRows;
    ClosingRows closing;
    auto& rows = closing.rows;
    int& first = closing.first;
    int& end = closing.end;
    for (int row = 0; row < last; ++row) {
        std::string& text = rows[row];
        int used = 0;
        for (int column = 0; column < kScreenColumns; ++column) {
            const int cell = row * kScreenColumns + column;
            uint8_t byte = console.video[2 * cell];
            if (HiddenAttribute(console.video[2 * cell + 1])) byte = ' ';
            if (byte == 0x00 || byte == ' ' || byte == 0xFF) {
                text += ' ';
                continue;
            }
            if (console.utf8)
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
    console.cursorRow = kScreenRows; // hidden while the rows are cleared
    Flush();
    if (below >= LINES) return "\n";
    const char* cup = tigetstr(const_cast<char*>("cup"));
    if (cup == nullptr || cup == reinterpret_cast<const char*>(-1)) return "";
    return Unpadded(tiparm(cup, below, 0));
}

} // namespace

void ConsoleShutdown() {
    if (console.shutDown) return;
    ShowFlushedScreen();
    console.shutDown = true;
    EnsureLocale();
    bool handedOver = !KeystrokesQueued();
    bool pushed = false;
    if (console.active) {
        // Pushed while the terminal still neither echoes nor edits lines.
        if (!handedOver) handedOver = pushed = PushKeystrokes();
        const bool alternate = HasAlternateScreen();
        const std::string below = alternate ? std::string() : KeepClosingRows();
        EndScreen();
        RemoveSignalHandlers();
        ForgetShellModes();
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
