// Shared libraries opened when they are first needed rather than at start-up,
// for libraries only some commands use (the PDF writer, the workbook export):
// the program's start then maps none of their shared objects.
#pragma once

#include <string>

namespace rx {

// The library of that shared-object name ("libcairo.so.2"), opened once;
// nullptr with the reason when it cannot be.
void* OpenSharedLibrary(const char* soname, std::string& error);

// The address of the function name in library; nullptr with the reason.
void* SharedLibrarySymbol(void* library, const char* soname, const char* name, std::string& error);

} // namespace rx
