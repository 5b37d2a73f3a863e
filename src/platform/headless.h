// Control of the headless console, for tests: scripted keys in; the displayed
// screen, the cursor, the bell, printer bytes and standard output out; injected
// file faults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf_sheets.h"

#include "platform/fault.h"

namespace rx {

struct KeyPress {
    uint16_t ch;
    uint16_t ext;
};

// Back to a fresh console: no keys, blank display, colour video mode, printer
// ready, no faults, nothing captured.
void HeadlessReset();

void HeadlessPushKey(uint16_t ch, uint16_t ext = 0);
void HeadlessPushScan(uint16_t scan);         // an extended key
void HeadlessPushText(std::string_view text); // ordinary keys, one per byte
std::size_t HeadlessKeysLeft();
// When the script runs out, ReadKey returns Esc; after this many such reads the
// test is aborted with a message (a script that never ends the program).
void HeadlessSetExhaustedLimit(int reads);

void HeadlessSetVideoMode(int mode);

// When on, the displayed screen (HeadlessScreenText form) is recorded at every
// key read, before the key is taken: index k is the screen the user saw when
// pressing the k-th key (0-based).
void HeadlessRecordScreens(bool on);
const std::vector<std::string>& HeadlessScreensAtReads();
// The 2000 displayed attributes (row-major) at every key read, when recording.
const std::vector<std::string>& HeadlessAttributesAtReads();
// The row of the shown cursor at every key read, when recording (25: hidden).
const std::vector<int>& HeadlessCursorRowsAtReads();

// The display as the user sees it (after translation through the colour scheme).
uint8_t HeadlessChar(int row, int column);
uint8_t HeadlessAttr(int row, int column);
std::string HeadlessRowText(int row); // the 80 CP437 characters of a row
std::string HeadlessScreenText();     // all 25 rows, each ended by '\n'
int HeadlessFlushCount();
uint8_t HeadlessBorder();

int HeadlessCursorRow();
int HeadlessCursorColumn();
bool HeadlessCursorBlock();

int HeadlessBellCount();

void HeadlessSetPrinterReady(bool ready);
// The answers of the next readiness tests, in order; after them the state set
// by HeadlessSetPrinterReady (ready after a reset).
void HeadlessScriptPrinterReady(const std::vector<bool>& answers);
int HeadlessPrinterChecks(); // readiness tests since the last reset
const std::vector<uint8_t>& HeadlessPrinterBytes();
int HeadlessPrinterJobsEnded();
// The jobs drawn at exact places (PrinterDrawJob) since the last reset.
const std::vector<PdfDrawing>& HeadlessPrinterDrawings();
// What PrinterLastDocument reports (empty after a reset), as a sink that makes
// a file of each job would; and the job name the program gave last.
void HeadlessSetPrinterDocument(const std::string& path);
const std::string& HeadlessPrinterJobName();

const std::vector<uint8_t>& HeadlessQueuedKeystrokes();
const std::string& HeadlessStandardOutput();
bool HeadlessShutDown();

// Fails the nth file call from now (1 = the next one) with kind; once, or that
// call and every later one when persistent.
void HeadlessFailFileCall(int n, FaultKind kind, bool persistent);
void HeadlessClearFaults();
int HeadlessFileCalls(); // file calls seen since the last reset

} // namespace rx
