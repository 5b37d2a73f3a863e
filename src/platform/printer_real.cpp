// The printer as a byte sink: a file that the bytes of each job are appended to,
// or a command (a pipeline through the shell) that a job is fed to. The sink is
// $ROSTERIX_PRINTER ("|command" for a command), else the file PRN in the home.
#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/critical_error.h"
#include "platform/home.h"

extern char** environ;

namespace rx {
namespace {

struct Sink {
    bool command = false;
    std::string target; // the file's path, or the command line
};

// The sink of the current job: open from its first write to PrinterEndJob.
int jobFd = -1;
pid_t jobPid = -1;

Sink CurrentSink() {
    Sink sink;
    const char* configured = std::getenv("ROSTERIX_PRINTER");
    if (configured == nullptr || configured[0] == '\0') {
        sink.target = HomeDirectory() + "/PRN";
        return sink;
    }
    if (configured[0] == '|') {
        sink.command = true;
        const char* start = configured + 1;
        while (*start == ' ' || *start == '\t') ++start;
        sink.target = start;
        return sink;
    }
    sink.target = configured;
    return sink;
}

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// A command can start when its first word names an executable: by its path, or
// found in PATH.
bool CommandFound(const std::string& command) {
    const std::size_t begin = command.find_first_not_of(" \t");
    if (begin == std::string::npos) return false;
    const std::size_t end = command.find_first_of(" \t;|&<>", begin);
    const std::string word = command.substr(begin, end == std::string::npos ? end : end - begin);
    if (word.empty()) return false;
    if (word.find('/') != std::string::npos) return IsExecutableFile(word);
    const char* path = std::getenv("PATH");
    const std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = directories.find(':', from);
        std::string directory =
            directories.substr(from, colon == std::string::npos ? colon : colon - from);
        if (directory.empty()) directory = ".";
        if (IsExecutableFile(directory + "/" + word)) return true;
        if (colon == std::string::npos) return false;
        from = colon + 1;
    }
}

// A file sink is ready when the file takes appends, or can be made in its directory.
bool FileWritable(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return !S_ISDIR(info.st_mode) && ::access(path.c_str(), W_OK) == 0;
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : path.substr(0, slash);
    return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

void ReapCommand() {
    if (jobPid <= 0) return;
    int status = 0;
    while (::waitpid(jobPid, &status, 0) < 0 && errno == EINTR) {
    }
    jobPid = -1;
}

void CloseSink() {
    if (jobFd >= 0) ::close(jobFd);
    jobFd = -1;
    ReapCommand();
}

// The command reads the job on its standard input; what it prints would land on
// the full screen, so its output goes nowhere (the command line can redirect it).
bool StartCommand(const std::string& command) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    std::string text = command;
    char* argv[] = {shell, dashC, text.data(), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, shell, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (error != 0) {
        ::close(pipeFds[1]);
        return false;
    }
    jobFd = pipeFds[1];
    jobPid = pid;
    return true;
}

bool OpenSink() {
    if (jobFd >= 0) return true;
    const Sink sink = CurrentSink();
    if (sink.command) return !sink.target.empty() && StartCommand(sink.target);
    jobFd = ::open(sink.target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    return jobFd >= 0;
}

// SIGPIPE is ignored while the bytes go out, so a command that has ended gives
// EPIPE instead of ending the program.
class IgnoreBrokenPipe {
  public:
    IgnoreBrokenPipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~IgnoreBrokenPipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    IgnoreBrokenPipe(const IgnoreBrokenPipe&) = delete;
    IgnoreBrokenPipe& operator=(const IgnoreBrokenPipe&) = delete;

  private:
    struct sigaction previous_ {};
};

// Every printer failure gets its own dialogue: a give-up left pending by an
// earlier one must not answer it silently, nor linger for the next file call.
CriticalAction AskUser(CriticalCode code) {
    ClearCriticalError();
    const CriticalAction action = CriticalErrorHandler(code);
    ClearCriticalError();
    return action;
}

} // namespace

bool PrinterReady() {
    if (jobFd >= 0) return true;
    const Sink sink = CurrentSink();
    return sink.command ? CommandFound(sink.target) : FileWritable(sink.target);
}

// A sink that cannot be opened is a printer that is not ready; a write that
// fails is a write fault. Retry tries again (reopening the sink after a
// failure); Ignore drops the rest of this write.
void PrinterWrite(const uint8_t* buffer, int count) {
    if (buffer == nullptr || count <= 0) return;
    IgnoreBrokenPipe guard;
    const uint8_t* next = buffer;
    std::size_t left = static_cast<std::size_t>(count);
    while (left > 0) {
        if (!OpenSink()) {
            if (AskUser(CriticalCode::NotReady) == CriticalAction::Retry) continue;
            return;
        }
        const ssize_t written = ::write(jobFd, next, left);
        if (written >= 0) {
            next += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        if (errno == EINTR) continue;
        CloseSink();
        if (AskUser(CriticalCode::WriteFault) != CriticalAction::Retry) return;
    }
}

void PrinterEndJob() {
    CloseSink();
}

} // namespace rx
