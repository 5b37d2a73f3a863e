// DirectoryNames: a copy of the directory's descriptor read straight with
// getdents64 (the copy shares its position, so it is rewound first), without
// the checks and the buffer a DIR stream sets up: five calls for a small
// directory instead of eight.
#include "platform/directory_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstring>

namespace rx {

bool DirectoryNames(int dirFd, std::vector<std::string>& names) {
    names.clear();
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    ::lseek(copy, 0, SEEK_SET);
    bool read = true;
    alignas(dirent64) static std::array<char, 32768> buffer;
    while (read) {
        const ssize_t got = ::getdents64(copy, buffer.data(), buffer.size());
        if (got < 0) read = false;
        if (got <= 0) break;
        for (std::size_t at = 0; at + offsetof(dirent64, d_name) < static_cast<std::size_t>(got);) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            if (entry->d_reclen == 0 || at + entry->d_reclen > static_cast<std::size_t>(got)) break;
            const char* name = entry->d_name;
            names.emplace_back(name, ::strnlen(name, entry->d_reclen - offsetof(dirent64, d_name)));
            at += entry->d_reclen;
        }
    }
    ::close(copy);
    return read;
}

} // namespace rx
