// The locks that let one copy of the program at a time have a list open or be
// creating it. Internal to the file service in src/platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fcb_names.h"

namespace rx {

// The end of a lock file's name: ".NAME.DOC.rx-lock" beside the list.
inline constexpr std::string_view kLockSuffix = ".rx-lock";

enum class LockResult : uint8_t { Locked, Busy, Unsupported };

// Locks fd (open for writing) for this open file description. Unsupported: the
// file system takes no locks (ENOLCK and the like).
LockResult LockFile(int fd);

enum class Locked : uint8_t { Yes, Busy };

// Takes the lock of the list name fields in dirFd (path dirPath) into slot.
Locked AcquireListLock(int dirFd, const std::string& dirPath, const Fields& fields, int& slot);

// Lets the lock in slot go (-1: none); the last user removes the lock file.
void ReleaseListLock(int slot);

// True when another copy of the program holds the lock of the list name.
bool ListInUse(int dirFd, const std::string& dirPath, const Fields& fields);

} // namespace rx
