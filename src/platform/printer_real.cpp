// The printer as a byte sink. The bytes of a job are kept until the job ends
// and are then handed over whole: appended to a file, or fed to a command (a
// pipeline through the shell) on its standard input. A hand-over that fails
// reaches the user through the critical-error dialogue, whose retry hands the
// whole job over again. Which sink a job goes to is decided in CurrentSink
// alone: $ROSTERIX_PRINTER ("|command" for a command), else the file PRN in the
// home; each kind of sink has its readiness test and its hand-over. A file or a
// command gets the job without its NUL bytes (the padding of short control
// sequences and the flush moves no printer, and makes text tools call the file
// binary) unless $ROSTERIX_PRINTER_RAW is 1, which keeps the exact stream.
#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/critical_error.h"
#include "platform/home.h"
#include "platform/pdf_pages.h"
#include "platform/pdf_sheets.h"

extern char** environ;

namespace rx {
namespace {

enum class SinkKind : uint8_t { File, Command, Pdf };

struct Sink {
    SinkKind kind = SinkKind::File;
    std::string target; // the file's path, the command line, or the PDF folder
};

// The name of the jobs (the list's name) and the file the last one became.
std::string jobName;
std::string lastDocument;

// The bytes of the job under way, from its first write to PrinterEndJob.
std::vector<uint8_t> jobBytes;

Sink CurrentSink() {
    Sink sink;
    const char* configured = std::getenv("ROSTERIX_PRINTER");
    if (configured == nullptr || configured[0] == '\0') {
        sink.target = HomeDirectory() + "/PRN";
        return sink;
    }
    if (std::strncmp(configured, "pdf:", 4) == 0) {
        sink.kind = SinkKind::Pdf;
        sink.target = configured + 4;
        if (sink.target.empty()) sink.target = ".";
        return sink;
    }
    if (configured[0] == '|') {
        sink.kind = SinkKind::Command;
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

// Writes all of bytes to fd; false on the first failing write.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    const uint8_t* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Appends the job to the file. A job that cannot be written whole is taken back
// out again, so the file holds every job either whole or not at all.
bool AppendToFile(const std::string& path, const std::vector<uint8_t>& bytes,
                  CriticalCode& failure) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        failure = CriticalCode::NotReady;
        return false;
    }
    struct stat info;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const off_t before = regular ? info.st_size : 0;
    bool ok = WriteAll(fd, bytes);
    if (!ok && regular) {
        const int cut = ::ftruncate(fd, before);
        (void)cut; // nothing more can be done for a file that refuses this too
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) failure = CriticalCode::WriteFault;
    return ok;
}

// Runs the command with the job on its standard input and waits for it. What
// the command prints would land on the full screen, so its output goes nowhere
// (the command line can redirect it). Failure: it could not be started, it did
// not take the whole job, or it ended with a status other than 0.
bool FeedCommand(const std::string& command, const std::vector<uint8_t>& bytes,
                 CriticalCode& failure) {
    failure = CriticalCode::NotReady;
    if (command.empty()) return false;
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
    // SIGPIPE is ignored here while bytes go out; the command gets the default,
    // or a pipeline in it would not end when its reader does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, shell, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (error != 0) {
        ::close(pipeFds[1]);
        return false;
    }
    const bool fed = WriteAll(pipeFds[1], bytes);
    ::close(pipeFds[1]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    failure = CriticalCode::WriteFault;
    return fed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A PDF folder is ready when a file can be made in it.
bool FolderWritable(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

// Lays the job out as a line printer would and writes it as a PDF file of its
// own in the folder; a folder gone is a printer not ready, a file that cannot
// be written a write fault. Nothing partial is left behind.
bool WritePdfFile(const std::string& folder, const std::vector<uint8_t>& bytes,
                  CriticalCode& failure) {
    if (!FolderWritable(folder)) {
        failure = CriticalCode::NotReady;
        return false;
    }
    std::string written, error;
    if (!WritePdfJob(folder, jobName, bytes, PdfPaperFromEnvironment(), written, error)) {
        failure = CriticalCode::WriteFault;
        return false;
    }
    lastDocument = written;
    return true;
}

bool SinkReady(const Sink& sink) {
    switch (sink.kind) {
    case SinkKind::Command:
        return CommandFound(sink.target);
    case SinkKind::Pdf:
        return FolderWritable(sink.target);
    case SinkKind::File:
        break;
    }
    return FileWritable(sink.target);
}

bool RawStreamWanted() {
    const char* raw = std::getenv("ROSTERIX_PRINTER_RAW");
    return raw != nullptr && std::strcmp(raw, "1") == 0;
}

std::vector<uint8_t> WithoutNuls(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> kept;
    kept.reserve(bytes.size());
    for (uint8_t b : bytes)
        if (b != 0) kept.push_back(b);
    return kept;
}

bool HandOver(const Sink& sink, const std::vector<uint8_t>& job, CriticalCode& failure) {
    if (sink.kind == SinkKind::Pdf) return WritePdfFile(sink.target, job, failure);
    const bool raw = RawStreamWanted();
    const std::vector<uint8_t> stripped = raw ? std::vector<uint8_t>{} : WithoutNuls(job);
    const std::vector<uint8_t>& bytes = raw ? job : stripped;
    if (sink.kind == SinkKind::Command) return FeedCommand(sink.target, bytes, failure);
    return AppendToFile(sink.target, bytes, failure);
}

// SIGPIPE is ignored while a job is handed over, so a command that has ended
// gives EPIPE instead of ending the program; SIGXFSZ likewise, so a file size
// limit gives EFBIG.
class IgnoreSignal {
  public:
    explicit IgnoreSignal(int signal) : signal_(signal) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(signal_, &ignore, &previous_);
    }
    ~IgnoreSignal() { ::sigaction(signal_, &previous_, nullptr); }
    IgnoreSignal(const IgnoreSignal&) = delete;
    IgnoreSignal& operator=(const IgnoreSignal&) = delete;

  private:
    int signal_;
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
    return SinkReady(CurrentSink());
}

void PrinterWrite(const uint8_t* buffer, int count) {
    if (buffer == nullptr || count <= 0) return;
    jobBytes.insert(jobBytes.end(), buffer, buffer + count);
}

// Retry hands the whole job over again, to the sink named now (the user may
// have changed nothing, or mended the cause); a give-up drops the job.
void PrinterSetJobName(std::string_view name) {
    jobName.assign(name);
}

std::string PrinterLastDocument() {
    return lastDocument;
}

void PrinterEndJob() {
    lastDocument.clear();
    if (jobBytes.empty()) return;
    ShowFlushedScreen(); // the printing screen, while the sink takes the job
    IgnoreSignal pipeGuard(SIGPIPE);
    IgnoreSignal sizeGuard(SIGXFSZ);
    for (;;) {
        CriticalCode failure = CriticalCode::WriteFault;
        if (HandOver(CurrentSink(), jobBytes, failure)) break;
        if (AskUser(failure) != CriticalAction::Retry) break;
    }
    jobBytes.clear();
    jobBytes.shrink_to_fit();
}

void PrinterDrawJob(const PdfDrawing& drawing) {
    lastDocument.clear();
    ShowFlushedScreen();
    const Sink sink = CurrentSink();
    const std::string folder = sink.kind == SinkKind::Pdf ? sink.target : HomeDirectory();
    for (;;) {
        std::string written, error;
        CriticalCode failure = CriticalCode::NotReady;
        if (FolderWritable(folder)) {
            if (WriteDrawingPdfJob(folder, jobName, drawing, written, error)) {
                lastDocument = written;
                return;
            }
            failure = CriticalCode::WriteFault;
        }
        if (AskUser(failure) != CriticalAction::Retry) return;
    }
}

} // namespace rx
