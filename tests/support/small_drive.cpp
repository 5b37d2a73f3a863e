// Small drives on tmpfs in a child process.
#include "support/small_drive.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace rx::test {

namespace {

// Exit code by which the child reports a failed mount. A body must not return it, or its run would
// be taken for one that never started.
constexpr int kCannotMount = 77;

bool WriteText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The kernel takes an id map in a single write, so a partial write counts as failure and is
    // not continued.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

bool Mount(const std::string& folder, unsigned kb) {
    // Read before unshare: in a new user namespace the ids are unmapped until the maps are
    // written, and these calls would return the overflow id instead.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) return false;
    } else {
        // An ordinary user may not mount. A user namespace of its own gives the child that right
        // inside it; root needs just the mount namespace.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // Without privileges, gid_map can be written only after setgroups has been denied, so this
        // comes before the maps.
        WriteText("/proc/self/setgroups", "deny");
        // For user 1000 the line is "0 1000 1": id 0 inside stands for id 1000 outside, for a
        // range of one id.
        if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    // Makes the mounts private all the way down, so that the tmpfs does not propagate back to the
    // parent's namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(kb) + "k";
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

} // namespace

bool RunOnSmallDrive(const std::string& folder, unsigned kb, const std::function<int()>& body,
                     int& result) {
    // Empties the stdio buffers before the fork, or the child would inherit pending output and
    // print it a second time. The child flushes again itself because _exit does not.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (!Mount(folder, kb)) ::_exit(kCannotMount);
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        // A child ended by a signal, as when the body crashes, counts as a run with result -1, not
        // as a machine that cannot mount.
        result = -1;
        return true;
    }
    if (WEXITSTATUS(status) == kCannotMount) return false;
    // An exit status carries eight bits, so body's results should lie in 0 to 255.
    result = WEXITSTATUS(status);
    return true;
}

bool FileFits(const std::string& folder, uint64_t bytes) {
    const std::string path = folder + "/probe.tmp";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::vector<char> block(4096, 'p');
    bool fits = true;
    for (uint64_t done = 0; done < bytes && fits;) {
        // The last block is cut to what remains: 10000 bytes go out as 4096, 4096 and 1808. A
        // short or failed write means the file does not fit and ends the loop.
        const std::size_t n =
            static_cast<std::size_t>(std::min<uint64_t>(block.size(), bytes - done));
        fits = ::write(fd, block.data(), n) == static_cast<ssize_t>(n);
        done += n;
    }
    ::close(fd);
    ::unlink(path.c_str());
    return fits;
}

} // namespace rx::test
