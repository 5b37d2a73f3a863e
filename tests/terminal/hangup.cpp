// A small program for the terminal tests: runs a program on a pseudo-terminal
// of its own, as a terminal window would, types into it, and then ends its
// terminal in one of three ways, the way a closed window, a shutdown or a lost
// keyboard would:
//   rosterix-hangup close|term|eof PROGRAM STEP...
// close closes the terminal (the program gets SIGHUP and the end of its
// input), term sends SIGTERM, eof ends the input alone (the program reads its
// keys from a pipe while it writes to the terminal). A step "=TEXT" waits until
// the program has written TEXT; any other step is typed ("\r" is Enter). It
// prints how the program ended ("signal N" or "exit N") and, for term, how
// many bytes the program wrote to the terminal after the signal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

std::string seen; // everything the program wrote so far

// Reads what the program writes, for up to ms milliseconds; false at the end.
bool ReadFor(int fd, int ms, std::size_t* bytes = nullptr) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (bytes != nullptr) *bytes += static_cast<std::size_t>(n);
    return true;
}

bool WaitFor(int fd, const std::string& text) {
    const std::time_t deadline = std::time(nullptr) + 10;
    const std::size_t from = seen.size();
    while (seen.find(text, from) == std::string::npos) {
        if (std::time(nullptr) > deadline || !ReadFor(fd, 50)) return false;
    }
    return true;
}

// Reads output until it has been quiet for 300 ms.
void Settle(int fd) {
    std::size_t before = 0;
    do {
        before = seen.size();
        ReadFor(fd, 300);
    } while (seen.size() != before);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: rosterix-hangup close|term|eof PROGRAM STEP...\n");
        return 2;
    }
    const std::string how = argv[1];
    int keys[2] = {-1, -1}; // eof: the program's keyboard is this pipe
    if (how == "eof" && ::pipe(keys) != 0) return 2;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return 2;
    if (pid == 0) {
        if (keys[0] >= 0) {
            ::dup2(keys[0], STDIN_FILENO);
            ::close(keys[0]);
            ::close(keys[1]);
        }
        char* const program[] = {argv[2], nullptr};
        ::execv(argv[2], program);
        ::_exit(127);
    }
    if (keys[0] >= 0) ::close(keys[0]);
    const int typeTo = keys[1] >= 0 ? keys[1] : master;
    for (int i = 3; i < argc; ++i) {
        const std::string step = argv[i];
        if (!step.empty() && step[0] == '=') {
            if (!WaitFor(master, step.substr(1))) {
                std::fprintf(stderr, "timed out waiting for '%s'\n", step.c_str() + 1);
                ::kill(pid, SIGKILL);
                return 1;
            }
        } else {
            Settle(master);
            if (::write(typeTo, step.data(), step.size()) != static_cast<ssize_t>(step.size()))
                return 2;
        }
    }
    Settle(master);
    std::size_t after = 0;
    int status = 0;
    bool ended = false;
    if (how == "close") {
        ::close(master);
    } else if (how == "term") {
        ::kill(pid, SIGTERM);
        while (!ended && ReadFor(master, 200, &after))
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
    } else {
        ::close(typeTo);
    }
    if (!ended) ::waitpid(pid, &status, 0);
    if (how == "eof") ::close(master);
    if (WIFSIGNALED(status))
        std::printf("signal %d", WTERMSIG(status));
    else
        std::printf("exit %d", WEXITSTATUS(status));
    if (how == "term") std::printf(", %zu bytes after", after);
    std::printf("\n");
    return 0;
}
