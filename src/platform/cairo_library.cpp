// LoadCairo: the cairo library the build was configured with, opened at the
// first PDF.
#include "platform/cairo_library.h"

#include "platform/shared_library.h"

namespace rx {

namespace {

// Resolves every listed cairo function on the first LoadCairo call and keeps the resulting table
// here for Cairo to hand out.
CairoLibrary library;
bool loaded = false;

} // namespace

const CairoLibrary* LoadCairo(std::string& error) {
    if (loaded) return &library;
    void* handle = OpenSharedLibrary(ROSTERIX_CAIRO_SONAME, error);
    if (handle == nullptr) return nullptr;
    // Filled apart from library, so a symbol missing halfway returns nullptr with library
    // untouched and loaded still false, and the next call starts over.
    CairoLibrary found;
#define ROSTERIX_CAIRO_LOOK_UP(name)                                                               \
    found.name = reinterpret_cast<decltype(&::name)>(                                              \
        SharedLibrarySymbol(handle, ROSTERIX_CAIRO_SONAME, #name, error));                         \
    if (found.name == nullptr) return nullptr;
    ROSTERIX_CAIRO_FUNCTIONS(ROSTERIX_CAIRO_LOOK_UP)
#undef ROSTERIX_CAIRO_LOOK_UP
    library = found;
    loaded = true;
    return &library;
}

const CairoLibrary& Cairo() {
    return library;
}

} // namespace rx
