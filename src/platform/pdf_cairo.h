// The start and end of a PDF document drawn with cairo, shared by the PDF
// writers of the platform.
#pragma once

#include <cairo.h>

#include <string>

namespace rx {

// A drawing context on a new PDF file at path, pages width x height points,
// or nullptr with the reason.
cairo_t* StartPdf(const std::string& path, double width, double height, std::string& error);

// Ends the document begun by StartPdf and lets go of it: false with the reason
// when the file could not be written whole.
bool FinishPdf(cairo_t* cr, std::string& error);

} // namespace rx
