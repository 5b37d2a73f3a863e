// One copy of the program at a time rewrites a file of its own on the default
// drive (the settings file): that copy holds the file's lock from
// LockProgramFile to UnlockProgramFile. It is the lock the lists take, on a
// file beside the one it guards, and the system lets it go when the process
// ends, so a crash never leaves it held.
#pragma once

#include <string_view>

namespace rx {

// How long a copy waits for another one that holds the lock: a save takes far
// less, so a lock held longer belongs to a copy stopped in the middle of its save
// (at a critical-error dialogue).
inline constexpr int kProgramFileLockWaitMs = 2000;

// Takes the lock of ROSTERIX.<extension> on the default drive, waiting up to
// kProgramFileLockWaitMs while another copy holds it; false when that copy
// still holds it. A drive folder that cannot be opened, or a drive that takes
// no lock file (read-only), takes no lock and gives true: the file cannot be
// written there either, and its open says so.
bool LockProgramFile(std::string_view extension);

// Lets the lock taken by LockProgramFile go (nothing when none is held).
void UnlockProgramFile();

// LockProgramFile for a scope: held tells whether the lock was taken.
struct ProgramFileLock {
    explicit ProgramFileLock(std::string_view extension) : held(LockProgramFile(extension)) {}
    ~ProgramFileLock() {
        if (held) UnlockProgramFile();
    }
    ProgramFileLock(const ProgramFileLock&) = delete;
    ProgramFileLock& operator=(const ProgramFileLock&) = delete;
    const bool held;
};

} // namespace rx
