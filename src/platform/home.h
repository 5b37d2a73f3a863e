// The home directory and the drive directories A to K.
#pragma once

#include <string>

namespace rx {

// The home: $ROSTERIX_HOME, else $XDG_DATA_HOME/rosterix, else ~/.local/share/rosterix.
std::string DefaultHomeDirectory();
// Sets the home used from now on (tests use a temporary one).
void SetHomeDirectory(const std::string& path);
const std::string& HomeDirectory();

// Directory of drive n (1 = A ... 11 = K): $ROSTERIX_DRIVE_X, else <home>/X.
// Empty for any other number.
std::string DriveDirectory(int driveNumber);

// A file shipped with the program, written into drive A on the first run.
struct ShippedFile {
    const char* name;
    const unsigned char* data;
    unsigned long size;
};

// First-run set-up: when the home does not exist, creates it, A/ with the
// shipped files and B/. An existing home is left as it is. Returns false (and a
// reason) when the home cannot be made.
bool PrepareHome(const ShippedFile* files, int count, std::string& error);

} // namespace rx
