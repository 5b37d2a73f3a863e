// WritePdf with cairo's PDF surface and the DejaVu Sans Mono font.
#include "platform/pdf_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace rx {

namespace {

constexpr double kPointsPerInch = 72.0;
// A line printer's unprintable edge: three character cells, and a quarter of
// one more, so that every character stands clearly inside its cell of the
// page's grid (text readers place characters by that grid).
constexpr double kMarginCells = 3.25;
constexpr double kWidestPitch = 10.0; // characters per inch
constexpr const char* kFont = "DejaVu Sans Mono";

struct Paper {
    double width, height; // points
};

Paper PaperOf(PaperSize size) {
    return size == PaperSize::A4 ? Paper{595.28, 841.89} : Paper{612.0, 792.0};
}

std::string Utf8Line(const std::string& cp437) {
    std::string out;
    for (char c : cp437) AppendUtf8(out, kCp437ToUnicode[static_cast<uint8_t>(c)]);
    return out;
}

} // namespace

PaperSize PdfPaperFromEnvironment() {
    const char* paper = std::getenv("ROSTERIX_PDF_PAPER");
    if (paper != nullptr && (std::strcmp(paper, "a4") == 0 || std::strcmp(paper, "A4") == 0))
        return PaperSize::A4;
    return PaperSize::Letter;
}

bool WritePdf(const std::string& path, const std::vector<PrintedPage>& pages, PaperSize size,
              std::string& error) {
    const Paper paper = PaperOf(size);
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), paper.width, paper.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Rosterix");
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // The pitch: 10 per inch, or what makes the widest line fit between the margins.
    cairo_set_font_size(cr, 10.0);
    cairo_text_extents_t m{};
    cairo_text_extents(cr, "M", &m);
    const double advancePer10 = m.x_advance > 0 ? m.x_advance : 6.0; // at size 10
    const std::size_t widest = std::max<std::size_t>(WidestLine(pages), 1);
    const double advance = std::min(kPointsPerInch / kWidestPitch,
                                    paper.width / (static_cast<double>(widest) + 2 * kMarginCells));
    const double margin = kMarginCells * advance;
    cairo_set_font_size(cr, 10.0 * advance / advancePer10);

    // 66 lines fill the page from top to bottom: 12 points each on Letter.
    const double lineHeight = paper.height / kLinesPerPage;
    cairo_font_extents_t font{};
    cairo_font_extents(cr, &font);
    for (const PrintedPage& page : pages) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (std::size_t i = 0; i < page.lines.size(); ++i) {
            if (page.lines[i].empty()) continue;
            const double baseline =
                lineHeight * static_cast<double>(i) + (lineHeight + font.ascent - font.descent) / 2;
            cairo_move_to(cr, margin, baseline);
            cairo_show_text(cr, Utf8Line(page.lines[i]).c_str());
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace rx
