// ReadHostFile, WriteHostFile and the standard streams, over POSIX files.
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rx {

namespace {

// A write may take only part of the data, so each pass drops the bytes accepted and offers the
// rest; one interrupted by a signal is repeated. Empty data succeeds without a write. After false,
// errno is still that of the failed write, which WriteHostFile turns into its reason.
bool WriteAllTo(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Takes the reason from errno, so call it before any close or unlink, which could overwrite the
// value.
std::string Reason(const std::string& path) {
    return path + ": " + std::strerror(errno);
}

} // namespace

namespace {

// The rest of the open file fd, of the size st tells, into data; closes fd.
bool ReadOpened(int fd, const struct stat& st, const std::string& path, std::string& data,
                std::string& error) {
    data.clear();
    // A regular file is read in one call as long as it keeps its size: the
    // read asks for a byte more, and a short read is the end.
    const std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    // For a file of 100000 bytes this asks for 100001; getting 100000 back is a short read with
    // the full size reached, so one call is enough. Small files ask for 65536.
    std::size_t ask = size + 1 > 65536 ? size + 1 : 65536;
    for (;;) {
        const std::size_t had = data.size();
        data.resize(had + ask);
        const ssize_t n = ::read(fd, data.data() + had, ask);
        if (n < 0) {
            // Drops the space added for this read, so a retry appends at the same place and a
            // failure leaves only bytes really read.
            data.resize(had);
            if (errno == EINTR) continue;
            error = Reason(path);
            ::close(fd);
            return false;
        }
        data.resize(had + static_cast<std::size_t>(n));
        // A short read ends the loop only once the size from st is reached; before that, reading
        // goes on until 0 marks the end, as in a file that has shrunk.
        if (n == 0 || (static_cast<std::size_t>(n) < ask && data.size() >= size)) break;
        ask = 65536;
    }
    ::close(fd);
    return true;
}

} // namespace

bool ReadHostFile(const std::string& path, std::string& data, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason(path);
        return false;
    }
    struct stat st {};
    // Tests the open descriptor rather than the path, so the file checked is the one read.
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + ": not a regular file";
        return false;
    }
    return ReadOpened(fd, st, path, data, error);
}

bool ReadPlainHostFile(const std::string& path, std::size_t largest, std::string& data) {
    // Not through a link, and a FIFO found there neither blocks nor is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > largest) {
        ::close(fd);
        return false;
    }
    std::string error;
    return ReadOpened(fd, st, path, data, error);
}

bool WriteHostFile(const std::string& path, std::string_view data, std::string& error) {
    const std::string temporary = path + ".rosterix-tmp";
    // Truncation discards what an earlier interrupted write may have left under this name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = Reason(path);
        return false;
    }
    // The data is flushed before the rename, so path is not switched to content still unwritten.
    bool ok = WriteAllTo(fd, data) && ::fsync(fd) == 0;
    if (!ok) error = Reason(path);
    // Closes in either case, but a close error is reported only when nothing failed earlier,
    // keeping the first reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Reason(path);
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = Reason(path);
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

bool ListHostDirectory(const std::string& path, std::vector<std::string>& names,
                       std::string& error) {
    names.clear();
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        error = Reason(path);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        struct stat st {};
        // With flags 0 links are followed, so a link to a regular file is listed; an entry that
        // cannot be examined is skipped.
        if (::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

bool MakeHostDirectory(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = path + ": " + std::strerror(ENOTDIR);
        return false;
    }
    // Makes one level only: a missing parent is an error.
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    error = Reason(path);
    return false;
}

// On failure from is deleted as well, so the caller cannot retry with it.
bool RenameHostFile(const std::string& from, const std::string& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    error = Reason(to);
    ::unlink(from.c_str());
    return false;
}

bool RemoveHostFile(const std::string& path, std::string& error) {
    if (::unlink(path.c_str()) == 0) return true;
    error = Reason(path);
    return false;
}

bool WriteToStandardOutput(std::string_view data) {
    return WriteAllTo(STDOUT_FILENO, data);
}

void WriteToStandardError(std::string_view data) {
    static_cast<void>(WriteAllTo(STDERR_FILENO, data));
}

} // namespace rx
