// The command line: --help, --version, and the export and import of lists,
// which run without the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
// The value of option args[i] into into, i moved on to it; false with the
// problem when the option is the last argument.
bool OptionValue(const std::vector<std::string_view>& args, std::size_t& i, std::string& into,
                 std::string& problem);

int RunCommandLine(int argc, const char* const* argv, bool (*prepareHome)(std::string& error));

} // namespace rx
