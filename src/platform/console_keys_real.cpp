// Key reading of the terminal console: the terminal's sequences bound to
// private key codes, curses key codes as (character, scan code) pairs, unknown
// sequences dropped, and single keys read before the screen starts.
#include <poll.h>
#include <unistd.h>
#include <wchar.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <curses.h>
#include <term.h>

#include "platform/console.h"
#include "platform/console_terminal.h"
#include "platform/keys.h"

namespace rx::terminal {
namespace {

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

// Codes curses already gives some of the sequences above (kHOM5, ka1, kent).
struct Alias {
    int code;
    uint16_t ch;
    uint16_t scan;
};

struct KeyState {
    WINDOW* pad = nullptr; // keys are read through a pad: wgetch never refreshes a pad
    int privateBase = 0;
    std::array<Alias, kCodeCount> aliases{};
    int aliasCount = 0;
};
KeyState keys;

// Private codes lie far above what curses gives terminfo's keys: KEY_MAX and
// one code per extended string of the entry, which a compiled entry's size
// limits to a few thousand. The ends of the range are checked all the same.
constexpr int kHighestPrivateBase = 0xF000;

void FindPrivateBase() {
    for (int base = kHighestPrivateBase; base > KEY_MAX; base -= kCodeCount) {
        if (!has_key(base) && !has_key(base + kCodeCount - 1)) {
            keys.privateBase = base;
            return;
        }
    }
    keys.privateBase = kHighestPrivateBase;
}

void Bind(const char* sequence, int index, uint16_t ch, uint16_t scan) {
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1) || sequence[0] == '\0')
        return;
    const int existing = key_defined(sequence);
    if (existing == 0) {
        define_key(sequence, keys.privateBase + index);
    } else if (existing > 0 && keys.aliasCount < kCodeCount) {
        keys.aliases[keys.aliasCount++] = Alias{existing, ch, scan};
    }
    // A sequence that is a prefix of a bound one (or the reverse) stays alone.
}

void BindKeys() {
    FindPrivateBase();
    keys.aliasCount = 0;
    for (int i = 0; i < kBindingCount; ++i) Bind(kBindings[i].sequence, i, 0, kBindings[i].scan);
    Bind(tigetstr(const_cast<char*>("kHOM5")), kBindingCount, 0, Scan::CtrlHome);
    Bind(tigetstr(const_cast<char*>("kEND5")), kBindingCount + 1, 0, Scan::CtrlEnd);
    for (int i = 0; i < kKeypadCount; ++i)
        Bind(kKeypad[i].sequence, kKeypadIndex + i, kKeypad[i].ch, 0);
}

// The (character, scan code) pair of a private code; false for any other code.
bool PrivateKey(int code, uint16_t& ch, uint16_t& ext) {
    const int index = code - keys.privateBase;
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

} // namespace

void StartKeys() {
    keys.pad = newpad(1, 1);
    keypad(keys.pad, TRUE);
    BindKeys();
}

// The keypad and the sequences bound above first, as a terminfo code such as
// ka1 may stand for one of them.
bool KeyFor(int code, uint16_t& ch, uint16_t& ext) {
    for (int i = 0; i < keys.aliasCount; ++i) {
        if (keys.aliases[i].code == code) {
            ch = keys.aliases[i].ch;
            ext = keys.aliases[i].scan;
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

int NextKey(wint_t& key) {
    for (int failures = 0;; ++failures) {
        if (HangUpSignal() != 0) return ERR;
        const int result = wget_wch(keys.pad, &key);
        if (result != ERR) return result;
        if (failures >= 1000 && KeepingOnHangUp()) {
            NoteHangUp(SIGHUP); // the terminal's input has ended
            return ERR;
        }
        if (failures >= 1000) {
            ConsoleShutdown();
            WriteAll(STDOUT_FILENO, "The keyboard input has ended.\n");
            std::exit(1);
        }
    }
}

// A CSI or SS3 sequence that no binding knows (Shift-F1, Ctrl-Up) arrives as
// Esc and the rest of it, all at once. The rest is read up to its final byte
// and dropped, so it neither backs out as Esc nor types its tail. The next key
// after the Esc key (if one came with it) is left to be read.
bool DroppedSequence() {
    wtimeout(keys.pad, 0);
    wint_t key = 0;
    int result = wget_wch(keys.pad, &key);
    const bool sequence = result == OK && (key == '[' || key == 'O');
    if (sequence) {
        const bool csi = key == '[';
        bool first = true;
        for (;;) {
            result = wget_wch(keys.pad, &key);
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
    wtimeout(keys.pad, -1);
    return sequence;
}

namespace {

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

} // namespace

// A key sending a sequence (an arrow, Alt and a key) is 0, as the extended
// keys' character is.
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

} // namespace rx::terminal
