// Pages drawn at exact places, as a PDF document: the label sheets. The
// printing layer decides where each text and outline goes; this writes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rx {

// Points (1/72 inch) from the page's top-left corner.
struct PdfText {
    double x, baseline; // where the text begins, on its baseline
    double size;        // font size in points
    std::string text;   // CP437
};
struct PdfOutline {
    double x, y, width, height, radius;
};
struct PdfLine {
    double x1, y1, x2, y2;
};
struct PdfDrawnPage {
    std::vector<PdfText> texts;
    std::vector<PdfOutline> outlines; // thin lines
    std::vector<PdfLine> strokes;     // thin lines
};
struct PdfDrawing {
    double width = 0, height = 0; // the paper, in points
    std::vector<PdfDrawnPage> pages;
};

// The advance of one character of the monospaced font of PdfText, in em: a
// text of n characters at size s is n * kPdfCharacterAdvance * s points wide.
inline constexpr double kPdfCharacterAdvance = 1233.0 / 2048.0;
// How far the font reaches above and below its baseline, in em: text readers
// place a word's box by these.
inline constexpr double kPdfFontAscent = 0.93;
inline constexpr double kPdfFontDescent = 0.24;

// Writes the drawing to path as PDF. false with a reason when it cannot; path
// may then hold a partial file, which the caller removes.
bool WriteDrawingPdf(const std::string& path, const PdfDrawing& drawing, std::string& error);

// The drawing as a PDF file of its own in directory, named as WritePdfJob
// names its files. written: its path.
bool WriteDrawingPdfJob(const std::string& directory, std::string_view jobName,
                        const PdfDrawing& drawing, std::string& written, std::string& error);

// Writes the drawing to exactly path, replacing a file there only when the
// new one is complete (the command line's --output).
bool WriteDrawingPdfFile(const std::string& path, const PdfDrawing& drawing, std::string& error);

// Adds the viewer preference "print at actual size" (/PrintScaling /None) to
// the PDF file at path, as an incremental update after its last revision.
// false with a reason when the file is not a PDF this program can amend.
bool AddActualSizePreference(const std::string& path, std::string& error);

} // namespace rx
