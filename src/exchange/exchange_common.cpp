// What export and import share: the quiet handling of critical errors on the
// command line, the texts of refusals, the checks of a requested list.
#include "exchange/exchange_common.h"

#include <span>

#include "lists/list_name_dialogue.h"
#include "platform/cp437.h"
#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "storage/record_search.h"

namespace rx {

int InvalidUtf8Line(std::string_view text) {
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') ++line;
        if (static_cast<uint8_t>(text[i]) < 0x80) { // ASCII is always whole
            ++i;
            continue;
        }
        if (DecodeUtf8At(text, i) < 0) return line;
    }
    return 0;
}

// The command line has nobody to answer a critical-error dialogue: every error
// gives up at once (a transfer is abandoned), and its kind is kept for the message.
namespace {

uint16_t lastCriticalCode = kNoCriticalError;

CriticalAnswer GiveUpAtOnce() {
    lastCriticalCode = CriticalPendingCode;
    return CriticalAnswer::Abandon;
}

} // namespace

QuietCriticalErrors::QuietCriticalErrors() {
    lastCriticalCode = kNoCriticalError;
    InstallCriticalErrorHandler(GiveUpAtOnce);
}

QuietCriticalErrors::~QuietCriticalErrors() {
    InstallCriticalErrorHandler(nullptr);
}

uint16_t GivenUpCriticalCode() {
    return lastCriticalCode;
}

std::string DriveText(char drive) {
    return std::string("drive ") + drive + ":";
}

std::string RefusalText(const std::string& name, char drive) {
    switch (LastFileRefusal()) {
    case FileRefusal::InUse:
        return "the list " + name + " on " + DriveText(drive) +
               " is in use by another copy of the program";
    case FileRefusal::Unreadable:
        return name + ".DOC on " + DriveText(drive) + " cannot be read as a list";
    default:
        return {};
    }
}

std::string NotReadyText(char drive) {
    return DriveText(drive) + " is not ready (its folder is missing or cannot be read)";
}

std::string CriticalText(char drive) {
    switch (static_cast<CriticalCode>(lastCriticalCode)) {
    case CriticalCode::NotReady:
        return NotReadyText(drive);
    case CriticalCode::WriteProtected:
        return DriveText(drive) + " is write-protected";
    case CriticalCode::ReadFault:
        return DriveText(drive) + " cannot be read";
    case CriticalCode::WriteFault:
        return DriveText(drive) + " cannot be written (full or faulty)";
    default:
        return DriveText(drive) + " has failed";
    }
}

bool RequestedListName(const std::string& given, std::string& name, std::string& error) {
    name = given;
    UpcaseText(std::span(reinterpret_cast<uint8_t*>(name.data()), name.size()));
    if (UsableListName(name)) return true;
    error = "\"" + given + "\" is not a list name (1 to 8 letters, digits or ! $ % ( ) -)";
    return false;
}

bool ValidDrive(char drive, std::string& error) {
    if (drive >= 'A' && drive <= 'K') return true;
    error = std::string("no drive ") + drive + ": (drives are A to K)";
    return false;
}

} // namespace rx
