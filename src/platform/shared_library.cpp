// OpenSharedLibrary and SharedLibrarySymbol with dlopen and dlsym.
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace rx {

// Loads a library at run time and finds functions in it; failure gives nullptr and sets error,
// success leaves error untouched.
void* OpenSharedLibrary(const char* soname, std::string& error) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message once read, so the result is kept.
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : std::string("cannot load ") + soname;
    }
    return handle;
}

void* SharedLibrarySymbol(void* library, const char* soname, const char* name, std::string& error) {
    // With glibc a null handle is RTLD_DEFAULT, so dlsym would search the libraries already
    // loaded.
    void* address = library != nullptr ? ::dlsym(library, name) : nullptr;
    if (address == nullptr) error = std::string(soname) + " lacks " + name;
    return address;
}

} // namespace rx
