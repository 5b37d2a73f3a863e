// WritePdf with cairo's PDF surface and the DejaVu Sans Mono font; StartPdf loads
// cairo at the first PDF.
#include "platform/pdf_pages.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "platform/cairo_library.h"
#include "platform/cp437.h"
#include "platform/pdf_cairo.h"
#include "platform/pdf_sheets.h"

namespace rx {

namespace {

// A line printer's unprintable edge: three character cells, and a quarter of
// one more, so that every character stands clearly inside its cell of the
// page's grid (text readers place characters by that grid).
constexpr double kMarginCells = 3.25;
constexpr const char* kFont = "DejaVu Sans Mono";

struct Paper {
    double width, height; // points
};

Paper PaperOf(PaperSize size) {
    return size == PaperSize::A4 ? Paper{595.28, 841.89} : Paper{612.0, 792.0};
}

} // namespace

double PdfCellWidth(PaperSize paper) {
    return PaperOf(paper).width / (kWidestPrintedLine + 2 * kMarginCells);
}

PaperSize PdfPaperFromEnvironment() {
    const char* paper = std::getenv("ROSTERIX_PDF_PAPER");
    if (paper != nullptr && (std::strcmp(paper, "a4") == 0 || std::strcmp(paper, "A4") == 0))
        return PaperSize::A4;
    return PaperSize::Letter;
}

bool WritePdf(const std::string& path, const std::vector<PrintedPage>& pages, PaperSize size,
              std::string& error) {
    const Paper paper = PaperOf(size);
    cairo_t* cr = StartPdf(path, paper.width, paper.height, error);
    if (cr == nullptr) return false;
    Cairo().cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // The pitch of the paper, the same for every job.
    Cairo().cairo_set_font_size(cr, 10.0);
    cairo_text_extents_t m{};
    Cairo().cairo_text_extents(cr, "M", &m);
    const double advancePer10 = m.x_advance > 0 ? m.x_advance : 6.0; // at size 10
    const double advance = PdfCellWidth(size);
    const double margin = kMarginCells * advance;
    Cairo().cairo_set_font_size(cr, 10.0 * advance / advancePer10);

    // 66 lines fill the page from top to bottom: 12 points each on Letter.
    const double lineHeight = paper.height / kLinesPerPage;
    cairo_font_extents_t font{};
    Cairo().cairo_font_extents(cr, &font);
    for (const PrintedPage& page : pages) {
        Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
        for (std::size_t i = 0; i < page.lines.size(); ++i) {
            if (page.lines[i].empty()) continue;
            const double baseline =
                lineHeight * static_cast<double>(i) + (lineHeight + font.ascent - font.descent) / 2;
            Cairo().cairo_move_to(cr, margin, baseline);
            Cairo().cairo_show_text(cr, Cp437ToUtf8(page.lines[i]).c_str());
        }
        Cairo().cairo_show_page(cr);
    }
    return FinishPdf(cr, error);
}

cairo_t* StartPdf(const std::string& path, double width, double height, std::string& error) {
    if (LoadCairo(error) == nullptr) return nullptr;
    // The library names no cause when it cannot make the file (a missing
    // folder, no right to write there): try it first, to say which.
    const int probe = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (probe < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    ::close(probe);
    cairo_surface_t* surface = Cairo().cairo_pdf_surface_create(path.c_str(), width, height);
    if (Cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = Cairo().cairo_status_to_string(Cairo().cairo_surface_status(surface));
        Cairo().cairo_surface_destroy(surface);
        return nullptr;
    }
    Cairo().cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Rosterix");
    cairo_t* cr = Cairo().cairo_create(surface);
    Cairo().cairo_surface_destroy(surface); // the context holds it
    return cr;
}

bool FinishPdf(cairo_t* cr, std::string& error) {
    cairo_surface_t* surface = Cairo().cairo_surface_reference(Cairo().cairo_get_target(cr));
    Cairo().cairo_destroy(cr);
    Cairo().cairo_surface_finish(surface);
    const cairo_status_t status = Cairo().cairo_surface_status(surface);
    Cairo().cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = Cairo().cairo_status_to_string(status);
        return false;
    }
    return true;
}

namespace {

// The job name as a file name: letters, digits and the characters a list name
// may hold; "PRINT" when there is none.
std::string FileStem(std::string_view jobName) {
    std::string stem;
    for (char c : jobName) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || std::strchr("!$%()-_", c) != nullptr;
        if (c != '\0' && plain) stem += c;
    }
    return stem.empty() ? "PRINT" : stem;
}

std::string Minute() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M", &local);
    return text;
}

} // namespace

bool Synced(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool PlacePdfJob(const std::string& directory, std::string_view jobName,
                 const std::function<bool(const std::string&, std::string&)>& write,
                 std::string& written, std::string& error) {
    const std::string stem = directory + "/" + FileStem(jobName) + "-" + Minute();
    const std::string temporary = directory + "/.rosterix-" + std::to_string(::getpid()) + ".pdf";
    if (!write(temporary, error) || !AddActualSizePreference(temporary, error) ||
        !Synced(temporary)) {
        if (error.empty()) error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // The complete file is put under its name, never over another file: by a
    // rename that refuses an existing name, or a hard link where the file
    // system has no such rename.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) ==
            0) {
            written = name;
            return true;
        }
        if (errno == EINVAL || errno == ENOSYS) {
            if (::link(temporary.c_str(), name.c_str()) == 0) {
                ::unlink(temporary.c_str());
                written = name;
                return true;
            }
        }
        if (errno != EEXIST) break;
    }
    error = std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
}

bool WritePdfJob(const std::string& directory, std::string_view jobName,
                 std::span<const uint8_t> job, PaperSize paper, std::string& written,
                 std::string& error) {
    const std::vector<PrintedPage> pages = LayOutPages(job);
    return PlacePdfJob(
        directory, jobName,
        [&](const std::string& path, std::string& reason) {
            return WritePdf(path, pages, paper, reason);
        },
        written, error);
}

} // namespace rx
