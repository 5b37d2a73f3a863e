// Shared helpers of the terminal console: writes that go on through
// interruptions, the environment, terminfo strings without their padding.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <curses.h>
#include <term.h>

#include "platform/console_terminal.h"

namespace rx::terminal {

void WriteAll(int fd, std::string_view text) {
    const char* data = text.data();
    std::size_t length = text.size();
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            // Any error but an interruption drops the rest of the text, and the caller is not
            // told.
            return;
        }
        // A write may take only part of the text, so the next one starts at the first byte not yet
        // sent.
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

std::string Unpadded(const char* capability) {
    std::string out;
    // tigetstr returns null for an absent capability and -1 for a name that is no string
    // capability; neither may be read through.
    if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return out;
    for (const char* p = capability; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                // Leaves p on the '>', which the loop's step then passes: "a$<5>b" becomes "ab".
                // Without a '>' the "$<" is copied as text.
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string Capability(const char* name) {
    return Unpadded(tigetstr(const_cast<char*>(name)));
}

} // namespace rx::terminal
