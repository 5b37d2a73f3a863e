// Shell hand-over of the terminal console: keystrokes queued for the shell
// are pushed into the terminal's input at the end, or the command they spell
// (or a configured one) runs instead.
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/console_terminal.h"

extern char** environ;

namespace rx::terminal {
namespace {

// Queued keystrokes: (character, scan code) pairs.
struct HandOverState {
    std::array<uint8_t, 30> queued{};
    int queuedLength = 0;
};
HandOverState handOver;

} // namespace

} // namespace rx::terminal

namespace rx {

void QueueKeystrokes(const uint8_t* pairs, int length) {
    if (pairs == nullptr || length < 0) length = 0;
    if (length > static_cast<int>(terminal::handOver.queued.size()))
        length = static_cast<int>(terminal::handOver.queued.size());
    length &= ~1;
    std::memcpy(terminal::handOver.queued.data(), pairs, static_cast<std::size_t>(length));
    terminal::handOver.queuedLength = length;
}

} // namespace rx

namespace rx::terminal {

bool KeystrokesQueued() {
    return handOver.queuedLength != 0;
}

// Enter becomes what the shell's own line settings make of it. A command the
// user configured runs instead (RunCommandInstead).
bool PushKeystrokes() {
    if (!::isatty(STDIN_FILENO) || EnvironmentSet("SUDO_USER") ||
        EnvironmentSet("ROSTERIX_WP_COMMAND"))
        return false;
    for (int i = 0; i < handOver.queuedLength; i += 2) {
        char c = static_cast<char>(handOver.queued[i]);
        const termios* shellModes = SavedShellModes();
        if (c == '\r' && shellModes != nullptr) {
            if (shellModes->c_iflag & IGNCR) continue;
            if (shellModes->c_iflag & ICRNL) c = '\n';
        }
        if (::ioctl(STDIN_FILENO, TIOCSTI, &c) != 0) return false;
    }
    return true;
}

namespace {

// The command line the queued keystrokes spell, up to Enter.
std::string QueuedCommand() {
    std::string command;
    for (int i = 0; i < handOver.queuedLength; i += 2) {
        if (handOver.queued[i] == '\r') break;
        command += static_cast<char>(handOver.queued[i]);
    }
    return command;
}

// Whether name is an executable file in a directory of PATH.
bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (name.empty() || name.find('/') != std::string::npos || path == nullptr) return false;
    const std::string_view dirs = path;
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        // An empty entry is the current directory.
        std::string candidate(end > start ? dirs.substr(start, end - start) : ".");
        candidate += '/';
        candidate += name;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

// The shell's own "not found" would not say what to do.
void HintAtPushedCommand() {
    const std::string command = QueuedCommand();
    const std::string word = command.substr(0, command.find(' '));
    if (word.empty() || OnPath(word)) return;
    WriteAll(STDOUT_FILENO,
             "Rosterix: the shell now runs " + command +
                 ", which is no program on PATH: "
                 "unless your shell defines it, set ROSTERIX_WP_COMMAND to the command "
                 "that starts your word processor.\n");
}

void RunCommandInstead() {
    const char* configured = std::getenv("ROSTERIX_WP_COMMAND");
    const std::string command =
        configured != nullptr && configured[0] != '\0' ? std::string(configured) : QueuedCommand();
    if (command.empty()) return;
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    std::string text = command;
    char* argv[] = {shell, dashC, text.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, shell, nullptr, nullptr, argv, environ);
    if (error != 0) {
        WriteAll(STDOUT_FILENO,
                 "Could not start the command \"" + command + "\": " + std::strerror(error) + "\n");
        return;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        WriteAll(STDOUT_FILENO, "Could not start the command \"" + command +
                                    "\": set ROSTERIX_WP_COMMAND to the command to run.\n");
    }
}

} // namespace rx::terminal
