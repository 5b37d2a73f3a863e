// The printer layer every print job goes through: the readiness check before a
// job, the control sequences of the selected printer, the line end and the
// small output routines, and the flush that ends every job.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/types.h"

namespace rx {

// Sets outcome to CarryOn, then until the printer is ready shows block 49 and
// waits for a key (type-ahead discarded): Esc sets outcome to Cancelled and
// returns, any other key tests again.
void EnsurePrinterReady(Status& outcome);

// The seven bytes of control sequence k (1..9) of PrinterDefinition.
void SendSequence(int k);
// The first byte of control sequence 4.
void SendPageEject();
// Sequences 3 and 2, then 8 when lineEndFlag is 0.
void LineEnd();
// n asterisks / n blanks; nothing when n is below 1.
void SendStars(int n);
void SendBlanks(int n);
// n (0..999) in decimal without leading zeros; 0 sends nothing.
void SendNumber(int n);
// The characters of text as they stand.
void SendText(std::string_view text);
// The open list's name: the 8 blank-padded characters at the start of ListHeader.
void SendListName();
// 512 bytes of value 0, one per PrinterWrite.
void FlushPrinter();

// Ends the print job: it is handed to the printer, named after the open list.
// When the printer makes a file of each job (the PDF printer), block 150 then
// names that file, until any key.
void EndPrintJob();
// Names the jobs that follow after the open list, with suffix added.
void NameJobAfterList(std::string_view suffix = {});
// Block 150 over the screen with the file's name and folder, until any key.
void ShowDocumentMessage(const std::string& path);

} // namespace rx
