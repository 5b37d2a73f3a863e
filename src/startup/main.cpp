// Entry point: the command line, then (with no arguments) the home prepared on
// the first run and the program on the terminal.
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/home.h"
#include "platform/host_files.h"
#include "platform/memory.h"
#include "startup/command_line.h"
#include "startup/main_program.h"

namespace rx {
extern const ShippedFile kShippedFiles[];
extern const int kShippedFileCount;
} // namespace rx

namespace {

bool PrepareTheHome(std::string& error) {
    using namespace rx;
    SetHomeDirectory(DefaultHomeDirectory());
    return PrepareHome(kShippedFiles, kShippedFileCount, error);
}

} // namespace

int main(int argc, char** argv) {
    using namespace rx;
    const int commandStatus = RunCommandLine(argc, argv, PrepareTheHome);
    if (commandStatus != kRunProgram) return commandStatus;

    if (const char* kb = std::getenv("ROSTERIX_MEMORY_KB"); kb != nullptr && *kb != '\0') {
        char* end = nullptr;
        unsigned long value = std::strtoul(kb, &end, 10);
        if (end != nullptr && *end == '\0') SetMachineMemoryKb(static_cast<unsigned>(value));
    }
    std::string error;
    if (!PrepareTheHome(error)) {
        WriteToStandardError("rosterix: " + error + "\n");
        return 1;
    }
    MainProgram();
    ConsoleShutdown();
    return 0;
}
