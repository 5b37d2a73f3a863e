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
// A refreshed file (the catalogue and the help, not the user's settings) is
// replaced in an existing home when it holds an older shipped version.
struct ShippedFile {
    const char* name;
    const unsigned char* data;
    unsigned long size;
    bool refreshed;
    // The SHA-256 of data (64 hex digits), computed when the program is built;
    // nullptr: computed from data where needed.
    const char* sha256 = nullptr;
};

// A file as an earlier version shipped it, by its SHA-256 (64 hex digits).
struct ShippedVersion {
    const char* name;
    const char* sha256;
};

// This version's shipped files, and the earlier versions' from before homes
// kept a stamp of what was written into them.
struct Shipped {
    const ShippedFile* files;
    int count;
    const ShippedVersion* earlier;
    int earlierCount;
};

// The stamp in drive A: "<sha256>  <name>" per line (the form sha256sum -c
// reads), one line per file as it was last written there by the program.
inline constexpr const char* kShippedStampName = ".rosterix-shipped";

// First-run set-up: when the home does not exist, creates it, A/ with the
// shipped files and their stamp, and B/; a folder made for the home and still
// empty (at most an empty B/) gets A/ and B/ the same way. In an existing home
// nothing missing is recreated; refreshed files that hold an older shipped
// version (by the stamp or the earlier versions) are replaced, and any other
// file is kept as it is. Returns false (and a reason) when the home cannot be made; notice
// gets one line (ending in a new line) saying what was replaced, or nothing.
bool PrepareHome(const Shipped& shipped, std::string& error, std::string& notice);

// The refresh of an existing home's drive A directory (see PrepareHome).
void RefreshShippedFiles(const std::string& driveDirectory, const Shipped& shipped,
                         std::string& notice);
// The printers this version ships beyond the end of an existing home's printer
// table, appended to its ROSTERIX.SYS (written whole or not at all); the
// configuration block and the printers it holds are kept as they are. A
// notice line says so.
void AddShippedPrinters(const std::string& driveDirectory, const Shipped& shipped,
                        std::string& notice);
// The stamp text for the shipped files as they are written on the first run.
std::string ShippedStamp(const Shipped& shipped);

} // namespace rx
