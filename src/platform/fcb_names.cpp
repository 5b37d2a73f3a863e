// Names as the control blocks hold them: reading, checking, matching, spelling.
#include "platform/fcb_names.h"

#include <algorithm>

namespace rx {
namespace {

// Converts names between three forms: the bytes of a control block, the padded upper-case fields,
// and the spelling on disk. ReadFields and EntryFields are the ways in, and both fold case through
// Upper, so that Matches and IsListName can compare plain bytes. DiskName leads back out. Nothing
// is shared between calls, and a function that returns false may have filled its result in part.
uint8_t Upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c;
}

// A character a disk name may hold: printable ASCII except the path separators,
// the dot (it separates name and extension) and the wildcard.
bool NameCharacter(uint8_t c) {
    // The blank lies just below this range, so callers that accept padding must test for it first.
    return c >= 0x21 && c <= 0x7E && c != '/' && c != '\\' && c != '.' && c != kWildcard;
}

} // namespace

bool ReadFields(const uint8_t* from, Wildcards wildcards, Fields& fields) {
    for (int part = 0; part < 2; ++part) {
        const int first = part == 0 ? 0 : kNameBytes;
        const int end = part == 0 ? kNameBytes : kFieldBytes;
        // Reset for each part, so a short name may still be followed by an extension.
        bool ended = false;
        for (int i = first; i < end; ++i) {
            const uint8_t c = from[i];
            if (c == kBlank) {
                ended = true;
                fields[i] = kBlank;
                continue;
            }
            // A character after a blank is refused: "AB C" fails at the C.
            if (ended || !(NameCharacter(c) || (wildcards == Wildcards::Allowed && c == kWildcard)))
                return false;
            fields[i] = Upper(c);
        }
    }
    // Since no character may follow a blank, a blank first byte means that the whole name is
    // empty.
    return fields[0] != kBlank;
}

bool WellFormed(const Fields& fields) {
    for (int part = 0; part < 2; ++part) {
        bool ended = false;
        for (int i = part == 0 ? 0 : kNameBytes; i < (part == 0 ? kNameBytes : kFieldBytes); ++i) {
            if (fields[i] == kBlank) {
                ended = true;
            } else if (ended || !NameCharacter(fields[i])) {
                return false;
            }
        }
    }
    return fields[0] != kBlank;
}

// Stops at the first blank of each part, so the fields should be well formed: LETTER padded to 8
// bytes, then DOC, gives LETTER.DOC.
std::string DiskName(const Fields& fields) {
    std::string name;
    for (int i = 0; i < kNameBytes && fields[i] != kBlank; ++i)
        name += static_cast<char>(fields[i]);
    if (fields[kNameBytes] != kBlank) {
        name += '.';
        for (int i = kNameBytes; i < kFieldBytes && fields[i] != kBlank; ++i)
            name += static_cast<char>(fields[i]);
    }
    return name;
}

bool EntryFields(std::string_view entry, Fields& fields) {
    const std::size_t dot = entry.find('.');
    const std::string_view name = entry.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : entry.substr(dot + 1);
    // Also refuses "." and ".." and hidden files, whose part before the first dot is empty.
    if (name.empty() || name.size() > kNameBytes) return false;
    // A trailing dot is refused, as DiskName would spell such a name without it.
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > kExtensionBytes))
        return false;
    fields.fill(kBlank);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<uint8_t>(name[i]);
        if (!NameCharacter(c)) return false;
        fields[i] = Upper(c);
    }
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const auto c = static_cast<uint8_t>(ext[i]);
        if (!NameCharacter(c)) return false; // a second dot lands here
        fields[kNameBytes + i] = Upper(c);
    }
    return true;
}

bool Matches(const Fields& pattern, const Fields& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A blank in the pattern must meet a blank: "AB?" matches AB and ABC but not ABCD.
        if (pattern[i] != kWildcard && pattern[i] != name[i]) return false;
    }
    return true;
}

bool Substitute(const Fields& newName, const Fields& old, Fields& result) {
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = newName[i] == kWildcard ? old[i] : newName[i];
    return WellFormed(result);
}

bool UpperSpelling(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool IsListName(const Fields& fields) {
    return std::string_view(reinterpret_cast<const char*>(&fields[kNameBytes]), kExtensionBytes) ==
           kListExtension;
}

} // namespace rx
