// LoadCairo: dlopen of the cairo library the build was configured with.
#include "platform/cairo_library.h"

#include <dlfcn.h>

namespace rx {

namespace {

CairoLibrary library;
bool loaded = false;

} // namespace

const CairoLibrary* LoadCairo(std::string& error) {
    if (loaded) return &library;
    void* handle = ::dlopen(ROSTERIX_CAIRO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load " ROSTERIX_CAIRO_SONAME;
        return nullptr;
    }
    CairoLibrary found;
    bool complete = true;
#define ROSTERIX_CAIRO_LOOK_UP(name)                                                               \
    found.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                      \
    if (found.name == nullptr && complete) {                                                       \
        complete = false;                                                                          \
        error = ROSTERIX_CAIRO_SONAME " lacks " #name;                                             \
    }
    ROSTERIX_CAIRO_FUNCTIONS(ROSTERIX_CAIRO_LOOK_UP)
#undef ROSTERIX_CAIRO_LOOK_UP
    if (!complete) {
        ::dlclose(handle);
        return nullptr;
    }
    library = found;
    loaded = true;
    return &library;
}

const CairoLibrary& Cairo() {
    return library;
}

} // namespace rx
