// WriteDrawingPdf with cairo's PDF surface, and the actual-size viewer
// preference added to a finished PDF as an incremental update.
#include "platform/pdf_sheets.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/cairo_library.h"
#include "platform/cp437.h"
#include "platform/host_files.h"
#include "platform/pdf_cairo.h"
#include "platform/pdf_pages.h"

namespace rx {

namespace {

// The header's kPdfCharacterAdvance holds the advance of this face, so another font here needs a
// new value there, or texts come out wider or narrower than their callers computed.
constexpr const char* kFont = "DejaVu Sans Mono";
constexpr double kHairline = 0.5; // points
// A PDF larger than this is none this program wrote.
constexpr std::size_t kLargestAmendedPdf = 64u << 20;

void RoundedRectangle(cairo_t* cr, const PdfOutline& o) {
    // A corner can take at most half the shorter side, or opposite arcs would overlap: a 100 x 20
    // outline with radius 15 gets 10. A radius of zero or less draws a plain rectangle.
    const double r = std::min(o.radius, std::min(o.width, o.height) / 2);
    if (r <= 0) {
        Cairo().cairo_rectangle(cr, o.x, o.y, o.width, o.height);
        return;
    }
    // Starts without a current point, since cairo_arc would otherwise draw a line from it to the
    // first corner. The arcs go clockwise from the top right, and cairo joins each to the next
    // with the straight side.
    Cairo().cairo_new_sub_path(cr);
    Cairo().cairo_arc(cr, o.x + o.width - r, o.y + r, r, -M_PI / 2, 0);
    Cairo().cairo_arc(cr, o.x + o.width - r, o.y + o.height - r, r, 0, M_PI / 2);
    Cairo().cairo_arc(cr, o.x + r, o.y + o.height - r, r, M_PI / 2, M_PI);
    Cairo().cairo_arc(cr, o.x + r, o.y + r, r, M_PI, 3 * M_PI / 2);
    Cairo().cairo_close_path(cr);
}

// The text after the last occurrence of key before end, or npos.
std::size_t LastBefore(const std::string& text, std::string_view key, std::size_t end) {
    // Keeps the unsigned subtraction below from wrapping. The result is the index where key itself
    // starts, and the match lies wholly before end: "trailer" with end 100 starts at 93 at the
    // latest.
    if (end < key.size()) return std::string::npos;
    return text.rfind(key, end - key.size());
}

// The dictionary "<< ... >>" that begins at or after from, with nested ones
// inside it: [begin, end) of the whole, or false.
bool DictionaryAt(const std::string& text, std::size_t from, std::size_t& begin, std::size_t& end) {
    begin = text.find("<<", from);
    if (begin == std::string::npos) return false;
    int depth = 0;
    for (std::size_t i = begin; i + 1 < text.size(); ++i) {
        if (text[i] == '<' && text[i + 1] == '<') {
            ++depth;
            // Steps over the second bracket of the pair, so ">>>>" counts as two closings and not
            // three.
            ++i;
        } else if (text[i] == '>' && text[i + 1] == '>') {
            --depth;
            ++i;
            if (depth == 0) {
                end = i + 1;
                return true;
            }
        }
    }
    return false;
}

// The number after key inside [begin, end), or -1.
long NumberAfter(const std::string& text, std::string_view key, std::size_t begin,
                 std::size_t end) {
    const std::size_t at = text.find(key, begin);
    // A key found past end belongs to something else in the file and counts as absent.
    if (at == std::string::npos || at >= end) return -1;
    std::size_t i = at + key.size();
    while (i < end && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
    long value = 0;
    bool digits = false;
    // The bound stops the reading after nine significant digits, so value fits even a 32-bit long.
    // "/Root 12 0 R" gives 12, as the space ends the number.
    while (i < end && text[i] >= '0' && text[i] <= '9' && value < 100000000) {
        value = value * 10 + (text[i++] - '0');
        digits = true;
    }
    return digits ? value : -1;
}

} // namespace

bool WriteDrawingPdf(const std::string& path, const PdfDrawing& drawing, std::string& error) {
    cairo_t* cr = StartPdf(path, drawing.width, drawing.height, error);
    if (cr == nullptr) return false;
    Cairo().cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // Unhinted advances, so that a text is as wide as kPdfCharacterAdvance says.
    cairo_font_options_t* options = Cairo().cairo_font_options_create();
    Cairo().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    Cairo().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    Cairo().cairo_set_font_options(cr, options);
    // The context has its own copy of the options by now.
    Cairo().cairo_font_options_destroy(options);
    Cairo().cairo_set_line_width(cr, kHairline);
    for (const PdfDrawnPage& page : drawing.pages) {
        Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
        for (const PdfOutline& outline : page.outlines) {
            RoundedRectangle(cr, outline);
            Cairo().cairo_stroke(cr);
        }
        for (const PdfLine& line : page.strokes) {
            Cairo().cairo_move_to(cr, line.x1, line.y1);
            Cairo().cairo_line_to(cr, line.x2, line.y2);
            Cairo().cairo_stroke(cr);
        }
        for (const PdfText& text : page.texts) {
            Cairo().cairo_set_font_size(cr, text.size);
            Cairo().cairo_move_to(cr, text.x, text.baseline);
            Cairo().cairo_show_text(cr, Cp437ToUtf8(text.text).c_str());
        }
        // Emits the page and leaves a blank one for the next round; the font and line width stay
        // set.
        Cairo().cairo_show_page(cr);
    }
    return FinishPdf(cr, error);
}

bool WriteDrawingPdfJob(const std::string& directory, std::string_view jobName,
                        const PdfDrawing& drawing, std::string& written, std::string& error) {
    return PlacePdfJob(
        directory, jobName,
        [&](const std::string& path, std::string& reason) {
            // This path is PlacePdfJob's temporary one; the file gets its final name there, after
            // the preference is added and the data is synced.
            return WriteDrawingPdf(path, drawing, reason);
        },
        written, error);
}

bool WriteDrawingPdfFile(const std::string& path, const PdfDrawing& drawing, std::string& error) {
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces the target in one step. The process number keeps two running copies apart.
    const std::string temporary = path + ".rosterix-" + std::to_string(::getpid());
    if (!WriteDrawingPdf(temporary, drawing, error) || !AddActualSizePreference(temporary, error) ||
        !Synced(temporary) || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // Synced and rename leave their cause in errno alone, which has to be read before unlink
        // can change it.
        if (error.empty()) error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool AddActualSizePreference(const std::string& path, std::string& error) {
    std::string pdf;
    if (!ReadHostFile(path, pdf, error)) return false;
    const auto refuse = [&](const char* why) {
        error = path + ": " + why;
        return false;
    };
    if (pdf.size() > kLargestAmendedPdf || pdf.compare(0, 5, "%PDF-") != 0)
        return refuse("not a PDF file");
    // The last revision's trailer: its dictionary, the catalogue it names and
    // where its cross-reference table is.
    const std::size_t startxref = LastBefore(pdf, "startxref", pdf.size());
    const std::size_t trailer = LastBefore(pdf, "trailer", pdf.size());
    std::size_t trailerBegin = 0, trailerEnd = 0;
    if (startxref == std::string::npos || trailer == std::string::npos || trailer > startxref ||
        !DictionaryAt(pdf, trailer, trailerBegin, trailerEnd) || trailerEnd > startxref)
        return refuse("no trailer");
    const long previous = NumberAfter(pdf, "startxref", startxref, pdf.size());
    const long size = NumberAfter(pdf, "/Size", trailerBegin, trailerEnd);
    const long root = NumberAfter(pdf, "/Root", trailerBegin, trailerEnd);
    // /Size is one more than the highest object number, so a valid root lies below it. As the
    // update reuses that number, /Size can stay as it is.
    if (previous < 0 || size <= 0 || root <= 0 || root >= size)
        return refuse("a trailer without its catalogue");
    // The catalogue object "root 0 obj << ... >>", the last one of that number.
    const std::string header = "\n" + std::to_string(root) + " 0 obj";
    // The newline in header keeps a search for object 12 from matching the end of "112 0 obj".
    const std::size_t object = LastBefore(pdf, header, trailer);
    std::size_t catalogueBegin = 0, catalogueEnd = 0;
    if (object == std::string::npos ||
        !DictionaryAt(pdf, object + header.size(), catalogueBegin, catalogueEnd) ||
        catalogueEnd > trailer)
        return refuse("no catalogue");
    std::string catalogue = pdf.substr(catalogueBegin, catalogueEnd - catalogueBegin);
    // With preferences already there the file is left untouched and counts as done.
    if (catalogue.find("/ViewerPreferences") != std::string::npos) return true;
    // The last two characters are the closing ">>", so the entry goes in just before them: at 18
    // in the 20 characters of "<< /Type /Catalog >>".
    catalogue.insert(catalogue.size() - 2, " /ViewerPreferences << /PrintScaling /None >> ");
    std::string trailerText = pdf.substr(trailerBegin, trailerEnd - trailerBegin);
    if (trailerText.find("/Prev") != std::string::npos) return refuse("an unexpected trailer");
    // /Prev leads readers to the old table, where they find every object but the rewritten
    // catalogue.
    trailerText.insert(trailerText.size() - 2, " /Prev " + std::to_string(previous) + " ");

    std::string update = pdf.back() == '\n' ? "" : "\n";
    // Offsets count from the start of the finished file: after 5000 bytes with no final newline,
    // one is added and the object starts at 5001.
    const std::size_t objectAt = pdf.size() + update.size();
    update += std::to_string(root) + " 0 obj\n" + catalogue + "\nendobj\n";
    const std::size_t xrefAt = pdf.size() + update.size();
    char entry[32];
    // A table entry must be exactly 20 bytes, with the space before the newline as part of it;
    // 5001 becomes "0000005001 00000 n ".
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", objectAt);
    update += "xref\n" + std::to_string(root) + " 1\n" + entry + "trailer\n" + trailerText +
              "\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";

    // Appending leaves the earlier bytes in place, so the old table's offsets and those computed
    // above hold.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const ssize_t wrote = ::write(fd, update.data(), update.size());
    const bool closed = ::close(fd) == 0;
    // A short write counts as a failure too; PlacePdfJob and WriteDrawingPdfFile then delete the
    // half-amended temporary file.
    if (wrote != static_cast<ssize_t>(update.size()) || !closed) {
        error = path + ": " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

} // namespace rx
