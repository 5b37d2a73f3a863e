// Entry point: the command line, then (with no arguments) the home prepared on
// the first run and the program on the terminal.
#include <cstdint>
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
extern const ShippedVersion kEarlierShipped[];
extern const int kEarlierShippedCount;
} // namespace rx

namespace {

// Where the line saying which shipped files were replaced goes.
enum class NoticeTo : uint8_t { StandardOutput, StandardError };

// The home made on the first run, its shipped files refreshed on a later one;
// the notice goes to standard output before the screen, or to standard error
// from the command line (whose output may be a file).
bool PrepareTheHome(std::string& error, NoticeTo noticeTo) {
    using namespace rx;
    SetHomeDirectory(DefaultHomeDirectory());
    const Shipped shipped{kShippedFiles, kShippedFileCount, kEarlierShipped, kEarlierShippedCount};
    std::string notice;
    const bool ok = PrepareHome(shipped, error, notice);
    if (noticeTo == NoticeTo::StandardError)
        WriteToStandardError(notice);
    else
        WriteToStandardOutput(notice);
    return ok;
}

bool PrepareForCommand(std::string& error) {
    return PrepareTheHome(error, NoticeTo::StandardError);
}

} // namespace

int main(int argc, char** argv) {
    using namespace rx;
    const int commandStatus = RunCommandLine(argc, argv, PrepareForCommand);
    if (commandStatus != kRunProgram) return commandStatus;

    if (const char* kb = std::getenv("ROSTERIX_MEMORY_KB"); kb != nullptr && *kb != '\0') {
        char* end = nullptr;
        unsigned long value = std::strtoul(kb, &end, 10);
        if (end != nullptr && *end == '\0') SetMachineMemoryKb(static_cast<unsigned>(value));
    }
    std::string error;
    if (!PrepareTheHome(error, NoticeTo::StandardOutput)) {
        WriteToStandardError("rosterix: " + error + "\n");
        return 1;
    }
    const bool ran = MainProgram();
    ConsoleShutdown();
    return ran ? 0 : 1;
}
