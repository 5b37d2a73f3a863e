// The directory of a drive: opening it, listing the files whose names fit 8.3,
// finding the file an exact name denotes. Internal to the file service in
// src/platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/fcb_names.h"
#include "platform/files_internal.h"

namespace rx {

// One regular file of a drive directory whose name fits 8.3.
struct DirectoryEntry {
    std::string name; // as spelled on disk
    Fields fields{};
    uint64_t size = 0;
    bool readOnly = false;
};

// The directory's files sorted by name; among spellings of one name the
// upper-case one first, then the others in byte order.
Outcome ListDirectory(int dirFd, std::vector<DirectoryEntry>& entries);

// Keeps one entry per name, the spelling an open would use.
void KeepPreferred(std::vector<DirectoryEntry>& entries);

// The file an exact name denotes: its upper-case spelling when present, else
// another spelling of it. Failed when there is none; taken then tells whether
// an entry of any kind (a directory, a device, a file that cannot be
// examined) carries the name.
Outcome FindFile(int dirFd, const Fields& fields, std::string& found, bool* taken = nullptr);

// Opens the directory of drive n. A directory that is missing or unreadable (or
// an injected NotReady) is the drive not being ready. The first open of a
// directory in this run sweeps it of stale shadows.
Outcome OpenDriveDirectory(int drive, FaultKind fault, Fd& dir);

// Renames from to `to` in the directory without replacing an existing file;
// returns 0 or the errno (EEXIST when the new name is taken).
int RenameNoReplace(int dirFd, const std::string& from, const std::string& to);

} // namespace rx
