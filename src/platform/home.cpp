// The home directory, the drive directories A to K and the first-run set-up of
// the home with the shipped files.
#include "platform/home.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/files_internal.h"

namespace rx {

namespace {

std::string homeDirectory;
bool homeChosen = false;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Reason(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// mkdir -p: every missing directory on the way to path.
bool MakeDirectories(const std::string& path, int& error) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string prefix = path.substr(0, at);
        if (::mkdir(prefix.c_str(), 0777) == 0 || errno == EEXIST) continue;
        error = errno;
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    return true;
}

bool WriteWhole(int dirFd, const char* name, const unsigned char* data, unsigned long size,
                int& error) {
    Fd file(::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.valid()) {
        error = errno;
        return false;
    }
    unsigned long done = 0;
    while (done < size) {
        const ssize_t n = ::write(file.get(), data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<unsigned long>(n);
    }
    if (::fsync(file.get()) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// Removes a directory tree that this module built (the unfinished set-up).
void RemoveTree(const std::string& path) {
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = path + "/" + entry->d_name;
            struct stat st {};
            if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                RemoveTree(child);
            } else {
                ::unlink(child.c_str());
            }
        }
        ::closedir(dir);
    }
    ::rmdir(path.c_str());
}

void SyncDirectory(const std::string& path) {
    Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

// A shipped file name must stay inside drive A.
bool PlainName(const char* name) {
    const std::string_view s = name != nullptr ? name : "";
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string_view::npos;
}

} // namespace

std::string DefaultHomeDirectory() {
    const std::string rosterixHome = Environment("ROSTERIX_HOME");
    if (!rosterixHome.empty()) return rosterixHome;
    // Relative XDG paths are invalid by the XDG rules and are ignored.
    const std::string dataHome = Environment("XDG_DATA_HOME");
    // (append, not operator+: GCC 12 misreports the latter at -O3)
    if (!dataHome.empty() && dataHome.front() == '/') {
        std::string home = dataHome;
        home.append("/rosterix");
        return home;
    }
    std::string user = Environment("HOME");
    if (user.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir)
            user = entry->pw_dir;
    }
    if (user.empty()) return "./.local/share/rosterix";
    user.append("/.local/share/rosterix");
    return user;
}

void SetHomeDirectory(const std::string& path) {
    homeDirectory = path;
    homeChosen = true;
}

const std::string& HomeDirectory() {
    if (!homeChosen) SetHomeDirectory(DefaultHomeDirectory());
    return homeDirectory;
}

std::string DriveDirectory(int driveNumber) {
    if (driveNumber < 1 || driveNumber > kDriveCount) return {};
    const char letter = static_cast<char>('A' + driveNumber - 1);
    const std::string variable = std::string("ROSTERIX_DRIVE_") + letter;
    const std::string mapped = Environment(variable.c_str());
    if (!mapped.empty()) return mapped;
    return HomeDirectory() + "/" + letter;
}

// The home is built whole in a directory beside it and renamed into place, so a
// set-up that fails half-way (a full disk) leaves no home behind: the next run
// tries again instead of finding a home without its files.
bool PrepareHome(const Shipped& shipped, std::string& error, std::string& notice) {
    const ShippedFile* files = shipped.files;
    const int count = shipped.count;
    notice.clear();
    const std::string home = WithoutTrailingSlashes(HomeDirectory());
    if (home.empty()) {
        error = "No home directory is set.";
        return false;
    }
    struct stat st {};
    if (::stat(home.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            RefreshShippedFiles(DriveDirectory(1), shipped, notice);
            AddShippedPrinters(DriveDirectory(1), shipped, notice);
            return true;
        }
        error = home + " exists but is not a directory.";
        return false;
    }
    if (errno != ENOENT) {
        error = Reason("Cannot reach the home directory", home, errno);
        return false;
    }
    const std::size_t slash = home.rfind('/');
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : home.substr(0, slash);
    int code = 0;
    if (!MakeDirectories(parent, code)) {
        error = Reason("Cannot create the directory", parent, code);
        return false;
    }
    std::string building = parent + "/.rosterix-setup-XXXXXX";
    if (::mkdtemp(building.data()) == nullptr) {
        error = Reason("Cannot create the home directory in", parent, errno);
        return false;
    }
    const auto fail = [&](const std::string& what, int err) {
        RemoveTree(building);
        error = Reason(what, home, err);
        return false;
    };
    const std::string driveA = building + "/A";
    if (::mkdir(driveA.c_str(), 0777) != 0) return fail("Cannot create drive A: in", errno);
    if (::mkdir((building + "/B").c_str(), 0777) != 0)
        return fail("Cannot create drive B: in", errno);
    {
        Fd dir(::open(driveA.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid()) return fail("Cannot open drive A: in", errno);
        for (int i = 0; i < count; ++i) {
            if (!PlainName(files[i].name))
                return fail("A shipped file has no usable name for", EINVAL);
            if (!WriteWhole(dir.get(), files[i].name, files[i].data, files[i].size, code))
                return fail(std::string("Cannot write ") + files[i].name + " into", code);
        }
        const std::string stamp = ShippedStamp(shipped);
        if (!WriteWhole(dir.get(), kShippedStampName,
                        reinterpret_cast<const unsigned char*>(stamp.data()), stamp.size(), code))
            return fail(std::string("Cannot write ") + kShippedStampName + " into", code);
        ::fsync(dir.get());
    }
    SyncDirectory(building);
    if (::rename(building.c_str(), home.c_str()) != 0) {
        const int err = errno;
        RemoveTree(building);
        // Another run made the home meanwhile: use it as it is.
        if (::stat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        error = Reason("Cannot create the home directory", home, err);
        return false;
    }
    SyncDirectory(parent);
    return true;
}

} // namespace rx
