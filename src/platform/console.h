// The machine's console: video memory, cursor, keyboard, bell, printer and the
// keyboard buffer handed to the shell at exit. Two backends implement this header
// and are chosen at link time: the real one (terminal and printer sink) for the
// program and the headless one for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pdf_sheets.h"

namespace rx {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;

// Video mode as the firmware reports it: 7 is the monochrome adapter.
inline constexpr int kMonochromeVideoMode = 7;
inline constexpr int kColourVideoMode = 3;
int GetVideoMode();

// Video memory: 2000 cells of (CP437 character, PC attribute), row-major.
// VideoWrite stores cells; nothing reaches the terminal before VideoFlush.
// The terminal shows what was flushed before the program next waits: for a
// key, the bell, the disk or the printer (ShowFlushedScreen), so that the
// flushes of one screen make one update of the terminal.
void VideoWrite(int firstCell, const uint8_t* cells, int count);
void VideoFlush();
// Shows what was flushed now: called before work that may take a while (a
// file call, a printer job), so that a "please wait" screen is seen during it.
void ShowFlushedScreen();
// Border colour (0..15); a terminal has none, the backends only remember it.
void VideoSetBorder(uint8_t colour);

// Hardware cursor: row 25 (or any row off the screen) hides it.
void SetCursor(int row, int column);
// Puts the cursor on row 25, below the screen, where it is not seen.
inline void HideCursor() {
    SetCursor(25, 1);
}
// Where the cursor was last put, as SetCursor got it (the column kept on the screen).
void GetCursor(int& row, int& column);
// Cursor shape: insert gives the block, otherwise the underline.
void SetCursorBlock(bool block);

// Keyboard. For an ordinary key ext is 0; for an extended key ch is 0 and ext
// is the scan code.
void ReadKey(uint16_t& ch, uint16_t& ext);
// As ReadKey, but type-ahead is discarded before waiting.
void ReadKeyFlushed(uint16_t& ch, uint16_t& ext);

// While records are keyed or changed, the record form keeps them on a
// hang-up: SIGHUP, SIGTERM or the end of the terminal's input then reach the
// program as F10 (a few times at most), for the form to store and save what
// F10 keeps; nothing more is written to the terminal; and at the first key
// read once the form was left, every open file is let go (its list unlocked)
// and the program ends with the signal's status (SIGHUP's for the end of
// input). Otherwise a hang-up ends the program at once, as before.
void KeepOnHangUp(bool on);
// True once such a hang-up came.
bool HangUpCame();

// The bell: never changes the screen.
void Bell();

// Lines written to standard output by start-up failures, before any screen.
void WriteStandardOutput(std::string_view text);
// One key read for a prompt on standard output, before any screen has been
// shown (the critical-error prompt of start-up): the character, or -1 when
// there is no keyboard to read.
int ReadPlainKey();

// The printer. PrinterReady: the sink can take a job. PrinterWrite adds bytes
// to the current job; PrinterEndJob hands the job to the sink, a failure
// going to the critical-error dialogue.
bool PrinterReady();
void PrinterWrite(const uint8_t* buffer, int count);
void PrinterEndJob();
// The name of the jobs that follow (the list's name): a sink that makes a
// file of each job names the file after it.
void PrinterSetJobName(std::string_view name);
// The file the last job became, for a sink that makes a file of each job
// (the PDF sink); empty for other sinks and after a job that failed.
std::string PrinterLastDocument();

// A job drawn at exact places (labels on sheets) rather than printed as lines:
// a PDF file of its own, named after the job, in the folder of a pdf: printer,
// or in the home when the printer is a file or a command. A failure goes to
// the critical-error dialogue; PrinterLastDocument then names the file.
void PrinterDrawJob(const PdfDrawing& drawing);

// Keystrokes left for the shell when the program ends: (character, scan code)
// pairs, at most 15. The real backend hands them over at exit.
void QueueKeystrokes(const uint8_t* pairs, int length);

// Ends the console: restores the terminal, leaves the rows above the cursor
// visible and hands queued keystrokes to the shell. Called once at exit.
void ConsoleShutdown();

} // namespace rx
