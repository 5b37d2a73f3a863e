// Internals of the terminal console: what its parts ask of each other. The
// console is console_real.cpp (video memory, the screen, the cursor, the
// interface of console.h) with its parts console_glyphs_real.cpp,
// console_keys_real.cpp, console_restore_real.cpp, console_handover_real.cpp and
// console_terminfo_real.cpp. Only those files include this header.
#pragma once

#include <termios.h>
#include <wchar.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rx::terminal {

// --- Shared helpers (console_terminfo_real.cpp) ---

// Writes all of text to fd, retrying interrupted writes.
void WriteAll(int fd, std::string_view text);
// True when the environment variable is set and not empty.
bool EnvironmentSet(const char* name);
// A terminfo string without its padding marks ($<5>, $<2*/>), for writing
// straight to the terminal from a signal handler.
std::string Unpadded(const char* capability);
// The terminfo string capability name, unpadded; empty when absent.
std::string Capability(const char* name);

// --- Glyph output (console_glyphs_real.cpp) ---

// The ASCII stand-in for a CP437 byte where neither Unicode nor the
// line-drawing set is available.
char AsciiFor(uint8_t byte);
// The glyph of every byte, for a UTF-8 locale and for any other; after start-up.
void BuildGlyphs();
// The curses attribute and colour pair of every PC attribute: colour pairs
// unless monochrome is asked for or the terminal has too few colours.
void BuildStyles(bool monochrome);
// True for the monochrome adapter's invisible attribute.
bool HiddenAttribute(uint8_t attribute);
// The most cells PutRow writes at once: one row of the screen.
inline constexpr int kRowCells = 80;
// Puts count cells of video memory ((character, attribute) pairs) into the
// curses screen at (row, column) as one run: the window's cells are set
// directly, with no cursor movement or character processing.
void PutRow(int row, int column, const uint8_t* cells, int count, bool utf8);

// --- Key reading (console_keys_real.cpp) ---

// The key pad keys are read through and the bindings of the terminal's
// sequences; after the terminal was started.
void StartKeys();
// One key from curses: OK with a character, KEY_CODE_YES with a key code. The
// keyboard's end (a closed input) ends the program after the restore.
int NextKey(wint_t& key);
// After an Esc: true when it began a sequence no binding knows, which is then
// read to its end and dropped; false for the Esc key.
bool DroppedSequence();
// The (character, scan code) pair for a curses key code; false for a key the
// program has no use for.
bool KeyFor(int code, uint16_t& ch, uint16_t& ext);
// One key on a terminal in non-canonical mode, all of its bytes read: Esc alone
// is 27; a key sending a sequence is 0; a UTF-8 character is its first byte. -1
// when the input has ended.
int ReadPlainSequence();

// --- Terminal restore (console_restore_real.cpp) ---

// The dispositions of the fatal signals, saved before curses installs its own.
void SaveSignalActions();
// Handlers that put the terminal back and then die of the same signal.
void InstallSignalHandlers();
void RemoveSignalHandlers();
// Saves the shell's terminal modes (of standard input or output) once.
bool SaveShellModes();
// Takes modes as the shell's when none are saved: false then, true when some were.
bool AdoptShellModes(const termios& modes);
// The saved shell modes, or nullptr when none are saved.
const termios* SavedShellModes();
// Sets the terminal to the saved shell modes, if any.
void RestoreShellModes();
// Forgets the saved shell modes (the terminal has them again).
void ForgetShellModes();
// The reset string a signal handler writes while the screen is up, and apart
// shapeReset, written only when the cursor shape was changed.
void BuildResetString(const std::string& shapeReset);
// Whether the full screen is up, for the signal handler.
void SetScreenShown(bool shown);
// Whether a cursor shape was sent, which the end then resets.
void SetShapeChanged(bool changed);
bool ShapeChanged();

// While KeepOnHangUp is on, SIGHUP and SIGTERM are only noted, for the key
// reading to act on; NoteHangUp notes the end of the input the same way.
void SetKeepOnHangUp(bool on);
bool KeepingOnHangUp();
void NoteHangUp(int signal);
// The signal of the hang-up noted, 0 when none came.
int HangUpSignal();
// Lets every open file go and ends the program with the hang-up's signal,
// writing nothing to the terminal.
[[noreturn]] void EndAfterHangUp();

// --- Shell hand-over (console_handover_real.cpp) ---

// True when keystrokes are queued for the shell.
bool KeystrokesQueued();
// Pushes the queued characters into the terminal's input, where the shell reads
// them as typed; false when that cannot be done.
bool PushKeystrokes();
// After the keys went to the shell: a line when their command names no program.
void HintAtPushedCommand();
// Runs the configured command, or the queued one, in place of pushing the keys.
void RunCommandInstead();

} // namespace rx::terminal
