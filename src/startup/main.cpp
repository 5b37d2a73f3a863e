// Entry point: prepares the home on the first run, then runs the program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/home.h"
#include "platform/memory.h"
#include "startup/main_program.h"

namespace rx {
extern const ShippedFile kShippedFiles[];
extern const int kShippedFileCount;
} // namespace rx

int main() {
    using namespace rx;
    if (const char* kb = std::getenv("ROSTERIX_MEMORY_KB"); kb != nullptr && *kb != '\0') {
        char* end = nullptr;
        unsigned long value = std::strtoul(kb, &end, 10);
        if (end != nullptr && *end == '\0') SetMachineMemoryKb(static_cast<unsigned>(value));
    }
    SetHomeDirectory(DefaultHomeDirectory());
    std::string error;
    if (!PrepareHome(kShippedFiles, kShippedFileCount, error)) {
        std::fprintf(stderr, "rosterix: %s\n", error.c_str());
        return 1;
    }
    MainProgram();
    ConsoleShutdown();
    return 0;
}
