// Internal to exchange/: what the export, the import and the trash commands
// share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rx {

// Where the first invalid UTF-8 byte of text lies, as a line number (1-based),
// or 0 when the whole text is valid.
int InvalidUtf8Line(std::string_view text);

// The command line has nobody to answer a critical-error dialogue: while one of
// these lives, every error gives up at once (a transfer is abandoned), and its
// kind is kept for the message (GivenUpCriticalCode).
struct QuietCriticalErrors {
    QuietCriticalErrors();
    ~QuietCriticalErrors();
    QuietCriticalErrors(const QuietCriticalErrors&) = delete;
    QuietCriticalErrors& operator=(const QuietCriticalErrors&) = delete;
};
// The code of the last critical error given up, or kNoCriticalError.
uint16_t GivenUpCriticalCode();

// "drive X:".
std::string DriveText(char drive);
// The reason an open or create of list name on drive was refused, when the file
// layer knows one: another copy of the program holds the list, or the name is
// taken by something that cannot be read as a list. Empty otherwise.
std::string RefusalText(const std::string& name, char drive);
// "drive X: is not ready (its folder is missing or cannot be read)".
std::string NotReadyText(char drive);
// What the last critical error given up on drive was.
std::string CriticalText(char drive);
// The list name a request gives, in capitals as list names are kept; false, with
// the reason, when it is not one.
bool RequestedListName(const std::string& given, std::string& name, std::string& error);
// True for drives A to K; the reason otherwise.
bool ValidDrive(char drive, std::string& error);

} // namespace rx
