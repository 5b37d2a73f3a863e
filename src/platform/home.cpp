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
#include <utility>
#include <vector>

#include "platform/directory_names.h"
#include "platform/files_internal.h"

namespace rx {

namespace {

// Resolves where the home and the drives live from the environment, and fills a new home. The
// chosen home is kept in two variables shared by the functions here: the first HomeDirectory call
// settles the default unless SetHomeDirectory came earlier, and later calls return that same
// string. PrepareHome starts from it and either hands an existing directory to RefreshShippedFiles
// or builds a new one with the helpers, which pass error numbers back for Reason to word.
std::string homeDirectory;
// Kept apart from the string so that an empty path can count as a choice; PrepareHome then reports
// it instead of falling back to the default.
bool homeChosen = false;

// An unset variable and one set to nothing both come back empty, so callers treat them alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// "/srv/home//" becomes "/srv/home", while "/" alone survives because the last character is never
// removed.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Takes the error number as an argument because clean-up calls may change errno before the message
// is built.
std::string Reason(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// mkdir -p: every missing directory on the way to path.
bool MakeDirectories(const std::string& path, int& error) {
    // Starts at 1 so that a leading slash gives no empty prefix: "/a/b" tries "/a" at 2 and "/a/b"
    // at 4.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string prefix = path.substr(0, at);
        if (::mkdir(prefix.c_str(), 0777) == 0 || errno == EEXIST) continue;
        error = errno;
        return false;
    }
    // EEXIST above is also the answer for an ordinary file of that name, so the final path is
    // checked to be a directory.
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
    // O_EXCL refuses a name that already exists, so two shipped files with the same name make the
    // set-up fail instead of one overwriting the other.
    Fd file(::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.valid()) {
        error = errno;
        return false;
    }
    unsigned long done = 0;
    while (done < size) {
        const ssize_t n = ::write(file.get(), data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so it is reported as EIO; carrying on would loop
        // without progress.
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<unsigned long>(n);
    }
    // Brings out delayed write errors while the set-up can still be given up.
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
            // lstat does not follow symbolic links, so a link is unlinked itself and the directory
            // it points to is not emptied.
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

// Makes the directory's entries durable, not the files' contents. Failure is ignored and does not
// fail the set-up.
void SyncDirectory(const std::string& path) {
    Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

// A shipped file name must stay inside drive A.
bool PlainName(const char* name) {
    // A null name becomes empty and is refused with the others.
    const std::string_view s = name != nullptr ? name : "";
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string_view::npos;
}

// Makes drive A at path: the shipped files and their stamp, flushed. false
// with the step that failed in what and its errno in code.
bool WriteDriveA(const std::string& path, const Shipped& shipped, std::string& what, int& code) {
    if (::mkdir(path.c_str(), 0777) != 0) {
        what = "Cannot create drive A: in";
        code = errno;
        return false;
    }
    Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        what = "Cannot open drive A: in";
        code = errno;
        return false;
    }
    for (int i = 0; i < shipped.count; ++i) {
        const ShippedFile& file = shipped.files[i];
        if (!PlainName(file.name)) {
            what = "A shipped file has no usable name for";
            code = EINVAL;
            return false;
        }
        if (!WriteWhole(dir.get(), file.name, file.data, file.size, code)) {
            what = std::string("Cannot write ") + file.name + " into";
            return false;
        }
    }
    const std::string stamp = ShippedStamp(shipped);
    if (!WriteWhole(dir.get(), kShippedStampName,
                    reinterpret_cast<const unsigned char*>(stamp.data()), stamp.size(), code)) {
        what = std::string("Cannot write ") + kShippedStampName + " into";
        return false;
    }
    ::fsync(dir.get());
    return true;
}

constexpr std::string_view kSetupPrefix = ".rosterix-setup-";

// The names in folder path other than "." and ".."; false when it cannot be read.
bool FolderNames(const std::string& path, std::vector<std::string>& names) {
    Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> all;
    if (!dir.valid() || !DirectoryNames(dir.get(), all)) return false;
    for (std::string& name : all)
        if (name != "." && name != "..") names.push_back(std::move(name));
    return true;
}

bool SetupLeftover(std::string_view name) {
    return name.substr(0, kSetupPrefix.size()) == kSetupPrefix;
}

// A folder made for the home before the first run (ROSTERIX_HOME naming a new
// folder): nothing in it but perhaps an empty drive B and what an interrupted
// set-up left. A folder holding anything else is somebody's, and a home whose
// drive A is missing stays as it is.
bool FolderAwaitingHome(const std::string& home) {
    // The usual start: drive A is there (in any form), and the folder is a
    // home, found without reading the folder.
    struct stat a {};
    if (::lstat((home + "/A").c_str(), &a) == 0) return false;
    std::vector<std::string> names;
    if (!FolderNames(home, names)) return false;
    for (const std::string& name : names) {
        if (SetupLeftover(name)) continue;
        std::vector<std::string> inB;
        struct stat st {};
        if (name == "B" && ::lstat((home + "/B").c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            FolderNames(home + "/B", inB) && inB.empty())
            continue;
        return false;
    }
    return true;
}

// Builds the drives in a folder FolderAwaitingHome accepted: drive B, then
// drive A made under a temporary name and renamed into place whole, so that a
// set-up cut short leaves a folder that is set up again at the next run.
bool FurnishHome(const std::string& home, const Shipped& shipped, std::string& error) {
    std::vector<std::string> names;
    if (FolderNames(home, names))
        for (const std::string& name : names)
            if (SetupLeftover(name)) RemoveTree(home + "/" + name);
    std::string building = home + "/" + std::string(kSetupPrefix) + "XXXXXX";
    if (::mkdtemp(building.data()) == nullptr) {
        error = Reason("Cannot create drive A: in", home, errno);
        return false;
    }
    std::string what;
    int code = 0;
    if (WriteDriveA(building + "/A", shipped, what, code) &&
        ::mkdir((home + "/B").c_str(), 0777) != 0 && errno != EEXIST) {
        code = errno;
        what = "Cannot create drive B: in";
    }
    if (!what.empty()) {
        RemoveTree(building);
        error = Reason(what, home, code);
        return false;
    }
    SyncDirectory(building);
    if (::rename((building + "/A").c_str(), (home + "/A").c_str()) != 0) {
        const int err = errno;
        RemoveTree(building);
        struct stat st {};
        // Another run set the folder up meanwhile: use it as it is.
        if (::stat((home + "/A").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        error = Reason("Cannot create drive A: in", home, err);
        return false;
    }
    RemoveTree(building);
    SyncDirectory(home);
    return true;
}

} // namespace

std::string DefaultHomeDirectory() {
    // Used exactly as given, so a relative path is accepted here, unlike XDG_DATA_HOME below.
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
        // With HOME unset or empty, the user's entry in the password database supplies the
        // directory.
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

// Drive 3 gives the letter C: ROSTERIX_DRIVE_C if set, else the home followed by "/C". The
// variable is read at every call, whereas the home is remembered.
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
    notice.clear();
    const std::string home = WithoutTrailingSlashes(HomeDirectory());
    if (home.empty()) {
        error = "No home directory is set.";
        return false;
    }
    struct stat st {};
    if (::stat(home.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            if (FolderAwaitingHome(home)) return FurnishHome(home, shipped, error);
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
    std::string what;
    if (!WriteDriveA(building + "/A", shipped, what, code)) return fail(what, code);
    if (::mkdir((building + "/B").c_str(), 0777) != 0)
        return fail("Cannot create drive B: in", errno);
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
