// Names as the control blocks hold them: 8 name bytes and 3 extension bytes,
// read from a control block or a directory entry, matched against patterns and
// spelled as disk names. Internal to the file service in src/platform.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fcb.h"

namespace rx {

// 8 name bytes and 3 extension bytes, upper case and blank padded: the form in
// which names are compared, sorted and delivered.
inline constexpr int kFieldBytes = kNameBytes + kExtensionBytes;
using Fields = std::array<uint8_t, kFieldBytes>;

inline constexpr uint8_t kBlank = 0x20;
inline constexpr uint8_t kWildcard = '?';

// Whether a name may hold the wildcard '?' (a pattern) or not (one file).
enum class Wildcards : uint8_t { Refused, Allowed };

// Reads the 8-byte name and 3-byte extension at from. Refused: an empty name, a
// character no disk name may hold, a blank followed by more characters. '?'
// passes only where wildcards are allowed.
bool ReadFields(const uint8_t* from, Wildcards wildcards, Fields& fields);

// True when every field is blanks after its last character and the name is not empty.
bool WellFormed(const Fields& fields);

// NAME.EXT, or NAME without an extension.
std::string DiskName(const Fields& fields);

// The fields of a directory entry's name; false unless it fits 8.3: 1 to 8 name
// characters, optionally a dot and 1 to 3 extension characters.
bool EntryFields(std::string_view entry, Fields& fields);

// '?' matches any character and the absence of one (the blank padding).
bool Matches(const Fields& pattern, const Fields& name);

// The new name of a rename: a '?' keeps the old name's character at its place.
bool Substitute(const Fields& newName, const Fields& old, Fields& result);

// True when the name has no lower-case letter.
bool UpperSpelling(std::string_view name);

// True when the extension is the list files' one.
bool IsListName(const Fields& fields);

} // namespace rx
