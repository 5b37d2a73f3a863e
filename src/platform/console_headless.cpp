// The headless console used by the tests: keys come from a script, the display
// is a cell array the tests read, and the bell, printer, standard output and
// keystroke queue are captured. It also drives the file-fault seam.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keys.h"

namespace rx {

namespace {

// Keeps one state object between two sets of functions: the Headless ones script it and read it
// back, while the console.h ones take keys and printer answers from it and record what the program
// did. Drawing passes through two buffers: VideoWrite fills video, and VideoFlush copies it to
// display, which the screen readers look at. ReadKey flushes first, so a test sees the screen that
// the key answered. File calls reach the same state through HeadlessFault, which HeadlessReset
// installs as the hook.
struct HeadlessState {
    std::deque<KeyPress> keys;
    // Counts over the whole run since the reset; pushing more keys does not set it back.
    int exhaustedReads = 0;
    int exhaustedLimit = 200;
    int videoMode = kColourVideoMode;
    std::array<uint8_t, kScreenCells * 2> video{};   // what VideoWrite stored
    std::array<uint8_t, kScreenCells * 2> display{}; // what the last flush showed
    int flushes = 0;
    uint8_t border = 0;
    int cursorRow = 0, cursorColumn = 0;
    // The cursor as of the last flush; a SetCursor after that is not visible to tests until the
    // next one.
    int shownCursorRow = 0, shownCursorColumn = 0;
    bool cursorBlock = false;
    int bells = 0;
    bool printerReady = true;
    std::deque<bool> printerAnswers; // answers to the next readiness checks
    int printerChecks = 0;
    std::vector<uint8_t> printer;
    int jobsEnded = 0;
    std::string printerJobName;       // as the program last named its jobs
    std::string printerDocument;      // what PrinterLastDocument reports, set by tests
    std::vector<PdfDrawing> drawings; // the jobs drawn at exact places
    std::vector<uint8_t> queued;
    std::string standardOutput;
    bool shutDown = false;
    bool recordScreens = false;
    std::vector<std::string> screens;
    // Filled with cursorRows by ReadKey alone. ReadPlainKey records just the text, so an index
    // into screens fits these two only while no plain key was recorded before it.
    std::vector<std::string> attributes;
    std::vector<int> cursorRows;
    // File faults.
    int fileCalls = 0;
    int faultAt = 0; // call number (1-based since reset) that fails; 0 = none
    FaultKind faultKind = FaultKind::None;
    bool faultPersistent = false;
};

HeadlessState state;

// Zeroed cells would read back as NUL characters, so both buffers need this after the state is
// replaced.
void BlankCells(std::array<uint8_t, kScreenCells * 2>& cells) {
    for (int i = 0; i < kScreenCells; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = 0x07;
    }
}

// Counts the call before testing it, which makes numbers 1-based. With faultAt 3, calls 1 and 2
// pass and call 3 fails; call 4 fails only when the fault is persistent.
FaultKind HeadlessFault() {
    ++state.fileCalls;
    if (state.faultAt == 0 || state.fileCalls < state.faultAt) return FaultKind::None;
    if (state.fileCalls == state.faultAt || state.faultPersistent) return state.faultKind;
    return FaultKind::None;
}

// Gives a cell number, to be doubled for the byte index: row 1, column 5 is cell 85, its character
// at byte 170 and its attribute at 171.
int CellIndex(int row, int column) {
    if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return -1;
    return row * kScreenColumns + column;
}

} // namespace

// ---- Control ----

void HeadlessReset() {
    // Drops keys, captures, faults and settings alike, so a limit, video mode or printer answer
    // must be set after the reset.
    state = HeadlessState{};
    BlankCells(state.video);
    BlankCells(state.display);
    SetFileFaultHook(HeadlessFault);
}

void HeadlessPushKey(uint16_t ch, uint16_t ext) {
    state.keys.push_back({ch, ext});
}
void HeadlessPushScan(uint16_t scan) {
    state.keys.push_back({0, scan});
}
void HeadlessPushText(std::string_view text) {
    // Through uint8_t, because a signed char from 80h up would be sign-extended: 84h would arrive
    // as FF84h.
    for (char c : text) state.keys.push_back({static_cast<uint8_t>(c), 0});
}
std::size_t HeadlessKeysLeft() {
    return state.keys.size();
}
void HeadlessSetExhaustedLimit(int reads) {
    state.exhaustedLimit = reads;
}
void HeadlessSetVideoMode(int mode) {
    state.videoMode = mode;
}
void HeadlessRecordScreens(bool on) {
    state.recordScreens = on;
}
const std::vector<std::string>& HeadlessScreensAtReads() {
    return state.screens;
}
const std::vector<std::string>& HeadlessAttributesAtReads() {
    return state.attributes;
}
const std::vector<int>& HeadlessCursorRowsAtReads() {
    return state.cursorRows;
}

uint8_t HeadlessChar(int row, int column) {
    int i = CellIndex(row, column);
    return i < 0 ? 0 : state.display[2 * i];
}
uint8_t HeadlessAttr(int row, int column) {
    int i = CellIndex(row, column);
    return i < 0 ? 0 : state.display[2 * i + 1];
}
std::string HeadlessRowText(int row) {
    std::string s;
    for (int c = 0; c < kScreenColumns; ++c) s.push_back(static_cast<char>(HeadlessChar(row, c)));
    return s;
}
std::string HeadlessScreenText() {
    std::string s;
    // Each row takes 81 bytes with its newline, so row r starts at offset 81 * r.
    for (int r = 0; r < kScreenRows; ++r) s += HeadlessRowText(r) + "\n";
    return s;
}
int HeadlessFlushCount() {
    return state.flushes;
}
uint8_t HeadlessBorder() {
    return state.border;
}
int HeadlessCursorRow() {
    return state.shownCursorRow;
}
int HeadlessCursorColumn() {
    return state.shownCursorColumn;
}
bool HeadlessCursorBlock() {
    return state.cursorBlock;
}
int HeadlessBellCount() {
    return state.bells;
}
void HeadlessSetPrinterReady(bool ready) {
    state.printerReady = ready;
    // Answers still scripted would otherwise come before the new setting.
    state.printerAnswers.clear();
}
void HeadlessScriptPrinterReady(const std::vector<bool>& answers) {
    state.printerAnswers.assign(answers.begin(), answers.end());
}
int HeadlessPrinterChecks() {
    return state.printerChecks;
}
const std::vector<uint8_t>& HeadlessPrinterBytes() {
    return state.printer;
}
void HeadlessSetPrinterDocument(const std::string& path) {
    state.printerDocument = path;
}
const std::string& HeadlessPrinterJobName() {
    return state.printerJobName;
}

int HeadlessPrinterJobsEnded() {
    return state.jobsEnded;
}
const std::vector<uint8_t>& HeadlessQueuedKeystrokes() {
    return state.queued;
}
const std::string& HeadlessStandardOutput() {
    return state.standardOutput;
}
bool HeadlessShutDown() {
    return state.shutDown;
}

void HeadlessFailFileCall(int n, FaultKind kind, bool persistent) {
    // Counted from the calls already made: after 5 calls, n = 1 fails call 6. An n below 1 is
    // taken as 1, since a number already passed would never match.
    state.faultAt = state.fileCalls + (n < 1 ? 1 : n);
    state.faultKind = kind;
    state.faultPersistent = persistent;
    SetFileFaultHook(HeadlessFault);
}
void HeadlessClearFaults() {
    // The call count runs on and the hook stays installed; faultAt 0 alone makes it report no
    // fault.
    state.faultAt = 0;
    state.faultKind = FaultKind::None;
}
int HeadlessFileCalls() {
    return state.fileCalls;
}

// ---- console.h ----

int GetVideoMode() {
    return state.videoMode;
}

void VideoWrite(int firstCell, const uint8_t* cells, int count) {
    for (int i = 0; i < count; ++i) {
        int cell = firstCell + i;
        // Clips cell by cell, so a run across an edge keeps its visible part: firstCell -2 with
        // count 5 stores source cells 2 to 4 in cells 0 to 2.
        if (cell < 0 || cell >= kScreenCells) continue;
        state.video[2 * cell] = cells[2 * i];
        state.video[2 * cell + 1] = cells[2 * i + 1];
    }
}

void VideoFlush() {
    state.display = state.video;
    state.shownCursorRow = state.cursorRow;
    state.shownCursorColumn = state.cursorColumn;
    ++state.flushes;
}

// Every flush is shown at once here.
void ShowFlushedScreen() {}

void VideoSetBorder(uint8_t colour) {
    state.border = colour;
}

void SetCursor(int row, int column) {
    state.cursorRow = row;
    state.cursorColumn = column;
}

void GetCursor(int& row, int& column) {
    row = state.cursorRow;
    column = state.cursorColumn;
}

void SetCursorBlock(bool block) {
    state.cursorBlock = block;
}

void ReadKey(uint16_t& ch, uint16_t& ext) {
    // Reading a key shows what was drawn, as a terminal would before waiting.
    VideoFlush();
    // Recorded before the key is taken, and also for reads that find the script empty.
    if (state.recordScreens) {
        state.screens.push_back(HeadlessScreenText());
        std::string attrs;
        for (int i = 0; i < kScreenCells; ++i)
            attrs.push_back(static_cast<char>(state.display[2 * i + 1]));
        state.attributes.push_back(attrs);
        state.cursorRows.push_back(state.shownCursorRow);
    }
    if (state.keys.empty()) {
        // With the limit at 200, the first 200 reads without a key return Esc and the 201st
        // aborts, which ends an endless prompt loop.
        if (++state.exhaustedReads > state.exhaustedLimit) {
            std::fprintf(stderr,
                         "headless console: the key script ran out and the program "
                         "keeps asking for keys; the screen:\n%s",
                         HeadlessScreenText().c_str());
            std::abort();
        }
        ch = Char::Esc;
        ext = 0;
        return;
    }
    KeyPress k = state.keys.front();
    state.keys.pop_front();
    ch = k.ch;
    // Keeps the console.h rule that an ordinary key has ext 0, even when the script pushed both
    // values.
    ext = k.ch != 0 ? 0 : k.ext;
}

// Scripted keys stand for keys typed after the prompt appeared, so nothing is
// discarded.
void ReadKeyFlushed(uint16_t& ch, uint16_t& ext) {
    ReadKey(ch, ext);
}

void KeepOnHangUp(bool) {}

bool HangUpCame() {
    return false;
}

void Bell() {
    ++state.bells;
}

void WriteStandardOutput(std::string_view text) {
    state.standardOutput += text;
}

int ReadPlainKey() {
    // Nothing is flushed here, so this is the display as the last flush left it.
    if (state.recordScreens) state.screens.push_back(HeadlessScreenText());
    // Does not count towards exhaustedLimit.
    if (state.keys.empty()) return -1;
    KeyPress k = state.keys.front();
    state.keys.pop_front();
    // An extended key comes back as 0, its scan code dropped.
    return k.ch;
}

bool PrinterReady() {
    ++state.printerChecks;
    if (state.printerAnswers.empty()) return state.printerReady;
    const bool ready = state.printerAnswers.front();
    state.printerAnswers.pop_front();
    return ready;
}

void PrinterWrite(const uint8_t* buffer, int count) {
    if (count <= 0) return;
    state.printer.insert(state.printer.end(), buffer, buffer + count);
}

void PrinterEndJob() {
    ++state.jobsEnded;
}

void PrinterDrawJob(const PdfDrawing& drawing) {
    state.drawings.push_back(drawing);
    // A drawn job is complete in itself and counts as ended without PrinterEndJob.
    ++state.jobsEnded;
}

const std::vector<PdfDrawing>& HeadlessPrinterDrawings() {
    return state.drawings;
}

void PrinterSetJobName(std::string_view name) {
    state.printerJobName.assign(name);
}

std::string PrinterLastDocument() {
    return state.printerDocument;
}

void QueueKeystrokes(const uint8_t* pairs, int length) {
    // Replaces what was queued before and keeps the full length given, without the 15-pair limit;
    // a negative length queues nothing.
    state.queued.assign(pairs, pairs + (length < 0 ? 0 : length));
}

// The cursor is placed where the program left it, as the terminal does at exit.
void ConsoleShutdown() {
    VideoFlush();
    state.shutDown = true;
}

namespace {
// The console starts blank, as a fresh terminal does.
struct HeadlessInit {
    // Must stay below state: objects in one source file are constructed in order of definition,
    // and constructing state later would wipe the blanks.
    HeadlessInit() { HeadlessReset(); }
} headlessInit;
} // namespace

} // namespace rx
