// The command line: --help, --version, and the export and import of lists,
// which run without the screen.
#pragma once

#include <string>

namespace rx {

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// RunCommandLine's answer when the arguments ask for the screen program.
inline constexpr int kRunProgram = -1;

// Carries out what the arguments ask for and returns the exit status, or
// kRunProgram when there are none. prepareHome makes the home on the first run
// (false with a reason when it cannot); it is called only by export and import.
int RunCommandLine(int argc, const char* const* argv, bool (*prepareHome)(std::string& error));

} // namespace rx
