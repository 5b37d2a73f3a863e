// Terminal restore of the terminal console: on every way out, a signal
// included, the terminal gets back the shell's modes, the normal cursor and
// attributes, and leaves the alternate screen.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/console_terminal.h"
#include "platform/fcb.h"

namespace rx::terminal {
namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr int kFatalCount = static_cast<int>(sizeof kFatalSignals / sizeof kFatalSignals[0]);

struct RestoreState {
    struct sigaction previousActions[kFatalCount];
    bool actionsSaved = false;
    bool handlersInstalled = false;
    // Read by the signal handler: the terminal modes to put back, whether the
    // full screen is up (then the reset string goes out first) and whether a
    // cursor shape was sent (then its reset goes out before).
    struct termios shellModes;
    int modesFd = -1;
    volatile sig_atomic_t restoreModes = 0;
    volatile sig_atomic_t screenShown = 0;
    volatile sig_atomic_t shapeChanged = 0;
    std::array<char, 512> resetString{};
    std::size_t resetLength = 0;
    std::array<char, 32> shapeResetString{};
    std::size_t shapeResetLength = 0;
    // The record form keeps what was typed on a hang-up, and the hang-up noted.
    volatile sig_atomic_t keepOnHangUp = 0;
    volatile sig_atomic_t hangUp = 0;
};
RestoreState restore;

void WriteFromHandler(const char* data, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(STDOUT_FILENO, data + done, length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void RestoreOnSignal(int signal) {
    if (restore.keepOnHangUp && (signal == SIGHUP || signal == SIGTERM)) {
        restore.hangUp = signal; // the key reading acts on it
        return;
    }
    const int savedErrno = errno;
    if (restore.screenShown) {
        if (restore.shapeChanged)
            WriteFromHandler(restore.shapeResetString.data(), restore.shapeResetLength);
        WriteFromHandler(restore.resetString.data(), restore.resetLength);
    }
    if (restore.restoreModes) ::tcsetattr(restore.modesFd, TCSANOW, &restore.shellModes);
    // Die of the same signal with its default action once the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

} // namespace

void SetKeepOnHangUp(bool on) {
    restore.keepOnHangUp = on ? 1 : 0;
}

bool KeepingOnHangUp() {
    return restore.keepOnHangUp != 0;
}

void NoteHangUp(int signal) {
    if (restore.hangUp == 0) restore.hangUp = signal;
}

int HangUpSignal() {
    return restore.hangUp;
}

void EndAfterHangUp() {
    const int signal = restore.hangUp != 0 ? restore.hangUp : SIGHUP;
    FcbAbandonAll();
    // The modes go back without a byte written (a closed terminal takes none).
    if (restore.restoreModes) ::tcsetattr(restore.modesFd, TCSANOW, &restore.shellModes);
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void SaveSignalActions() {
    if (restore.actionsSaved) return;
    restore.actionsSaved = true;
    for (int i = 0; i < kFatalCount; ++i)
        ::sigaction(kFatalSignals[i], nullptr, &restore.previousActions[i]);
}

void InstallSignalHandlers() {
    if (restore.handlersInstalled) return;
    SaveSignalActions();
    restore.handlersInstalled = true;
    struct sigaction action {};
    action.sa_handler = RestoreOnSignal;
    sigfillset(&action.sa_mask);
    for (int i = 0; i < kFatalCount; ++i) {
        // A signal the user's shell ignores (nohup) stays ignored.
        if (restore.previousActions[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kFatalSignals[i], &action, nullptr);
    }
}

void RemoveSignalHandlers() {
    if (!restore.handlersInstalled) return;
    restore.handlersInstalled = false;
    restore.actionsSaved = false;
    for (int i = 0; i < kFatalCount; ++i)
        ::sigaction(kFatalSignals[i], &restore.previousActions[i], nullptr);
}

bool SaveShellModes() {
    if (restore.restoreModes) return true;
    const int fd = ::isatty(STDIN_FILENO)    ? STDIN_FILENO
                   : ::isatty(STDOUT_FILENO) ? STDOUT_FILENO
                                             : -1;
    if (fd < 0 || ::tcgetattr(fd, &restore.shellModes) != 0) return false;
    restore.modesFd = fd;
    restore.restoreModes = 1;
    return true;
}

bool AdoptShellModes(const termios& modes) {
    if (restore.restoreModes) return true;
    restore.shellModes = modes;
    restore.modesFd = STDIN_FILENO;
    restore.restoreModes = 1;
    return false;
}

const termios* SavedShellModes() {
    return restore.restoreModes ? &restore.shellModes : nullptr;
}

void RestoreShellModes() {
    if (restore.restoreModes) ::tcsetattr(restore.modesFd, TCSANOW, &restore.shellModes);
}

void ForgetShellModes() {
    restore.restoreModes = 0;
}

// Attributes off, the normal cursor, keypad off, out of the alternate screen;
// and apart, the shape reset, sent only once the shape was changed.
void BuildResetString(const std::string& shapeReset) {
    std::string reset =
        Capability("sgr0") + Capability("cnorm") + Capability("rmkx") + Capability("rmcup");
    if (reset.size() > restore.resetString.size()) reset.resize(restore.resetString.size());
    std::memcpy(restore.resetString.data(), reset.data(), reset.size());
    restore.resetLength = reset.size();
    const std::size_t shapeLength = std::min(shapeReset.size(), restore.shapeResetString.size());
    std::memcpy(restore.shapeResetString.data(), shapeReset.data(), shapeLength);
    restore.shapeResetLength = shapeLength;
}

void SetScreenShown(bool shown) {
    restore.screenShown = shown ? 1 : 0;
}

void SetShapeChanged(bool changed) {
    restore.shapeChanged = changed ? 1 : 0;
}

bool ShapeChanged() {
    return restore.shapeChanged != 0;
}

} // namespace rx::terminal
