// The trash of a drive: moving a list file in, listing, restoring, and keeping
// the last kTrashKept of each drive.
#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/directory_names.h"
#include "platform/files_internal.h"
#include "platform/home.h"

namespace rx {

namespace {

constexpr std::size_t kPrefix = 19; // "YYYYMMDD-HHMMSS-NN-"

bool Digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr char kDeletedMark = '-';
constexpr char kReplacedMark = '+';

// Whether name is a trash file name, and the list name it holds.
bool TrashName(std::string_view name, std::string& listName) {
    if (name.size() <= kPrefix + 4 || name[8] != '-' || name[15] != '-' ||
        (name[18] != kDeletedMark && name[18] != kReplacedMark))
        return false;
    if (!Digits(name.substr(0, 8)) || !Digits(name.substr(9, 6)) || !Digits(name.substr(16, 2)))
        return false;
    std::string_view file = name.substr(kPrefix);
    const auto dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 8) return false;
    listName.assign(file.substr(0, dot));
    for (char& c : listName)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return true;
}

std::string When(std::string_view name) {
    std::string w;
    w.append(name.substr(0, 4)).append("-").append(name.substr(4, 2)).append("-");
    w.append(name.substr(6, 2)).append(" ").append(name.substr(9, 2)).append(":");
    w.append(name.substr(11, 2)).append(":").append(name.substr(13, 2));
    return w;
}

// The trash files of the folder fd, oldest first.
std::vector<std::string> TrashFiles(int trashFd) {
    std::vector<std::string> names;
    std::vector<std::string> all;
    if (!DirectoryNames(trashFd, all)) return names;
    std::string listName;
    for (std::string& name : all)
        if (TrashName(name, listName)) names.push_back(std::move(name));
    std::sort(names.begin(), names.end());
    return names;
}

// The trash folder of the drive directory dirFd, made when missing (made then
// tells so).
int OpenTrashFolder(int dirFd, bool make, bool* made = nullptr) {
    if (make) {
        const bool fresh = ::mkdirat(dirFd, kTrashFolder, 0700) == 0;
        if (!fresh && errno != EEXIST) return -1;
        if (made != nullptr) *made = fresh;
    }
    return ::openat(dirFd, kTrashFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The trash files that leave when names (oldest first) has more than the
// trash keeps: the oldest deleted lists beyond kTrashKept, and of each list
// name the oldest replaced ones beyond kTrashReplacedKept.
std::vector<std::string> Overflow(const std::vector<std::string>& names) {
    std::vector<std::string> leaving;
    int deleted = 0;
    std::vector<std::pair<std::string, int>> replaced; // list name, copies newer
    std::string listName;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        TrashName(*it, listName);
        if ((*it)[18] != kReplacedMark) {
            if (++deleted > kTrashKept) leaving.push_back(*it);
            continue;
        }
        auto seen = std::find_if(replaced.begin(), replaced.end(),
                                 [&](const auto& r) { return r.first == listName; });
        if (seen == replaced.end()) seen = replaced.insert(replaced.end(), {listName, 0});
        if (++seen->second > kTrashReplacedKept) leaving.push_back(*it);
    }
    return leaving;
}

// Puts fileName of dirFd into the trash under a new name, by `place` (a
// rename or a link that fails with EEXIST when the name is taken), marked as
// replaced (a link: the drive's folder keeps the file) or deleted (a rename out
// of it). 0 or errno.
template <class Place>
int IntoTrash(int dirFd, const std::string& fileName, bool replaced, std::string& trashName,
              Place&& place) {
    bool made = false;
    Fd trash(OpenTrashFolder(dirFd, true, &made));
    if (!trash.valid()) return errno;
    const std::string stamp = Stamp();
    // After every list that went in the same second, so that names keep the order.
    int first = 0;
    for (const std::string& name : TrashFiles(trash.get()))
        if (name.compare(0, stamp.size(), stamp) == 0)
            first = std::max(first, (name[16] - '0') * 10 + (name[17] - '0') + 1);
    int error = EEXIST;
    for (int n = first; n < 100 && error == EEXIST; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "-%02d%c", n, replaced ? kReplacedMark : kDeletedMark);
        trashName = stamp + number + fileName;
        error = place(trash.get(), trashName);
    }
    if (error != 0) return error;
    for (const std::string& name : Overflow(TrashFiles(trash.get())))
        ::unlinkat(trash.get(), name.c_str(), 0);
    ::fsync(trash.get());
    // The drive's folder changed only if the list left it or the trash is new.
    if (!replaced || made) ::fsync(dirFd);
    return 0;
}

// The spelling on disk of a file name, matched without regard to case (the
// exact spelling first); the name itself when no file matches.
std::string Spelling(int dirFd, const std::string& name) {
    std::string found = name;
    std::vector<std::string> names;
    if (!DirectoryNames(dirFd, names)) return found;
    bool exact = false;
    for (const std::string& entry : names) {
        if (::strcasecmp(entry.c_str(), name.c_str()) != 0 || exact) continue;
        found = entry;
        exact = found == name;
    }
    return found;
}

int OpenDrive(int drive, std::string& error) {
    const std::string path = DriveDirectory(drive);
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        error = "the folder of the drive cannot be read: " + std::string(std::strerror(errno));
    return fd;
}

} // namespace

int MoveIntoTrash(int dirFd, const std::string& fileName) {
    std::string trashName;
    return IntoTrash(dirFd, fileName, false, trashName, [&](int trashFd, const std::string& to) {
        if (::renameat2(dirFd, fileName.c_str(), trashFd, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        struct stat st {};
        if (::fstatat(trashFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
        return ::renameat(dirFd, fileName.c_str(), trashFd, to.c_str()) == 0 ? 0 : errno;
    });
}

namespace {

TrashLinkCall trashLink = ::linkat;

// Copies fileName of dirFd into the trash as `to`, flushed: the trash's copy
// where no second name can be made. 0 or errno (EEXIST when `to` is taken).
int CopyIntoTrash(int dirFd, const std::string& fileName, int trashFd, const std::string& to) {
    Fd from(::openat(dirFd, fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid()) return errno;
    Fd copy(::openat(trashFd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copy.valid()) return errno;
    std::vector<char> buffer(64 * 1024);
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(from.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) error = errno;
            break;
        }
        for (ssize_t done = 0; done < n && error == 0;) {
            const ssize_t w =
                ::write(copy.get(), buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) error = w < 0 ? errno : EIO;
            if (w > 0) done += w;
        }
        if (error != 0) break;
    }
    if (error == 0 && ::fsync(copy.get()) != 0) error = errno;
    if (error != 0) ::unlinkat(trashFd, to.c_str(), 0);
    return error;
}

} // namespace

void SetTrashLinkCall(TrashLinkCall call) {
    trashLink = call != nullptr ? call : ::linkat;
}

bool LinkIntoTrash(int drive, const std::string& name, std::string& trashName, std::string& error) {
    Fd dir(OpenDrive(drive, error));
    if (!dir.valid()) return false;
    const std::string fileName = Spelling(dir.get(), name);
    const int failed =
        IntoTrash(dir.get(), fileName, true, trashName, [&](int trashFd, const std::string& to) {
            if (trashLink(dir.get(), fileName.c_str(), trashFd, to.c_str(), 0) == 0) return 0;
            const int refused = errno;
            // No hard links here (a FAT or exFAT drive, some network shares):
            // the trash keeps a copy.
            if (refused == EPERM || refused == EOPNOTSUPP || refused == EMLINK ||
                refused == EXDEV || refused == ENOSYS)
                return CopyIntoTrash(dir.get(), fileName, trashFd, to);
            return refused;
        });
    if (failed != 0)
        error = "the old list cannot be kept in the trash: " + std::string(std::strerror(failed));
    return failed == 0;
}

void DropFromTrash(int drive, const std::string& trashName) {
    std::string error;
    Fd dir(OpenDrive(drive, error));
    if (!dir.valid()) return;
    Fd trash(OpenTrashFolder(dir.get(), false));
    if (trash.valid()) ::unlinkat(trash.get(), trashName.c_str(), 0);
}

bool ListTrash(int drive, std::vector<TrashEntry>& entries, std::string& error) {
    entries.clear();
    Fd dir(OpenDrive(drive, error));
    if (!dir.valid()) return false;
    Fd trash(OpenTrashFolder(dir.get(), false));
    if (!trash.valid()) return true; // nothing was ever deleted here
    for (const std::string& name : TrashFiles(trash.get())) {
        TrashEntry e;
        e.fileName = name;
        TrashName(name, e.listName);
        e.when = When(name);
        e.replaced = name[18] == kReplacedMark;
        entries.push_back(e);
    }
    return true;
}

RestoreResult RestoreFromTrash(int drive, const std::string& trashName, const std::string& fileName,
                               std::string& error) {
    Fd dir(OpenDrive(drive, error));
    if (!dir.valid()) return RestoreResult::Failed;
    Fd trash(OpenTrashFolder(dir.get(), false));
    if (!trash.valid()) {
        error = "the trash of the drive is empty";
        return RestoreResult::Failed;
    }
    // Only a plain file is a list that went there: anything else (a folder, a
    // link put there by hand) stays where it is.
    struct stat st {};
    if (::fstatat(trash.get(), trashName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = std::strerror(errno);
        return RestoreResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = trashName + " in the trash is not a list file";
        return RestoreResult::Failed;
    }
    // Any spelling of the name counts as taken, as it does for every list.
    if (::fstatat(dir.get(), Spelling(dir.get(), fileName).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return RestoreResult::NameTaken;
    if (::renameat2(trash.get(), trashName.c_str(), dir.get(), fileName.c_str(),
                    RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return RestoreResult::NameTaken;
        error = std::strerror(errno);
        return RestoreResult::Failed;
    }
    ::fsync(dir.get());
    ::fsync(trash.get());
    return RestoreResult::Done;
}

} // namespace rx
