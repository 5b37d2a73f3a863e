// Printed pages as a PDF document: each page of text on a page of paper, in a
// monospaced font, as a line printer would have put it there.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_printer.h"

namespace rx {

enum class PaperSize : uint8_t { Letter, A4 };

// The paper of $ROSTERIX_PDF_PAPER ("a4" or "letter"; Letter when unset).
PaperSize PdfPaperFromEnvironment();

// The width of a character cell, in points, that WritePdf gives every page on
// this paper: the widest line a job can send (four labels across) fits
// between the margins. One pitch for every job, whatever its lines hold, so a
// test pattern and the labels after it land on the same cells.
double PdfCellWidth(PaperSize paper);

// Writes pages to path as PDF: 66 lines down the page (6 lines per inch on
// Letter, the same 66 lines scaled to A4), the text at the pitch of
// PdfCellWidth. Every CP437
// character is drawn as its own glyph. false with a reason when the file
// cannot be written; path may then hold a partial file, which the caller removes.
bool WritePdf(const std::string& path, const std::vector<PrintedPage>& pages, PaperSize paper,
              std::string& error);

// Puts a PDF file into directory under the job's name: write(path, error)
// makes it at a temporary path, the actual-size viewer preference is added,
// and the complete file takes the first free name (see WritePdfJob).
bool PlacePdfJob(const std::string& directory, std::string_view jobName,
                 const std::function<bool(const std::string&, std::string&)>& write,
                 std::string& written, std::string& error);

// Flushes the file at path to the disk.
bool Synced(const std::string& path);

// One print job as a PDF file of its own in directory: named after the job
// (the list's name) and the time, "NAME-YYYYMMDD-HHMM.pdf", with "-2", "-3",
// ... added when a job of the same minute is there already, so no earlier file
// is ever replaced. The file appears only when it is complete; it asks viewers
// to print it at actual size. written: its
// path. false with the reason, and no file left, when it cannot be written.
bool WritePdfJob(const std::string& directory, std::string_view jobName,
                 std::span<const uint8_t> job, PaperSize paper, std::string& written,
                 std::string& error);

} // namespace rx
