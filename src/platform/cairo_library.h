// The cairo library, loaded when a PDF is first made rather than at start-up:
// the program's first screen needs none of its many shared objects. Every
// cairo function the program calls is reached through CairoLibrary, whose
// members carry the functions' own names (cairo's headers give their types).
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

// The cairo functions the program uses; add a name here to call it.
#define ROSTERIX_CAIRO_FUNCTIONS(X)                                                                \
    X(cairo_arc)                                                                                   \
    X(cairo_close_path)                                                                            \
    X(cairo_create)                                                                                \
    X(cairo_destroy)                                                                               \
    X(cairo_font_extents)                                                                          \
    X(cairo_font_options_create)                                                                   \
    X(cairo_font_options_destroy)                                                                  \
    X(cairo_font_options_set_hint_metrics)                                                         \
    X(cairo_font_options_set_hint_style)                                                           \
    X(cairo_get_target)                                                                            \
    X(cairo_line_to)                                                                               \
    X(cairo_move_to)                                                                               \
    X(cairo_new_sub_path)                                                                          \
    X(cairo_pdf_surface_create)                                                                    \
    X(cairo_pdf_surface_set_metadata)                                                              \
    X(cairo_rectangle)                                                                             \
    X(cairo_select_font_face)                                                                      \
    X(cairo_set_font_options)                                                                      \
    X(cairo_set_font_size)                                                                         \
    X(cairo_set_line_width)                                                                        \
    X(cairo_set_source_rgb)                                                                        \
    X(cairo_show_page)                                                                             \
    X(cairo_show_text)                                                                             \
    X(cairo_status_to_string)                                                                      \
    X(cairo_stroke)                                                                                \
    X(cairo_surface_destroy)                                                                       \
    X(cairo_surface_finish)                                                                        \
    X(cairo_surface_reference)                                                                     \
    X(cairo_surface_status)                                                                        \
    X(cairo_text_extents)

namespace rx {

struct CairoLibrary {
#define ROSTERIX_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
    ROSTERIX_CAIRO_FUNCTIONS(ROSTERIX_CAIRO_MEMBER)
#undef ROSTERIX_CAIRO_MEMBER
};

// The loaded library, loading it at the first call (the library the build
// found, by its shared-object name). nullptr, with the reason in error, when
// it or one of its functions cannot be found; a later call tries again.
const CairoLibrary* LoadCairo(std::string& error);

// The library LoadCairo loaded: only after it succeeded (StartPdf loads it).
const CairoLibrary& Cairo();

} // namespace rx
