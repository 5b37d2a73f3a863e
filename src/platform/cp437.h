// Code page 437: the character set of all program text, with the glyphs of the
// PC for 01h-1Fh and 7Fh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rx {

// Unicode code point shown for each CP437 byte (00h shows as a blank).
extern const char32_t kCp437ToUnicode[256];

// The CP437 byte for a code point, or -1 when it has none. Printable ASCII maps
// to itself.
int UnicodeToCp437(char32_t cp);

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane, where
// every glyph of the table lies.
void AppendUtf8(std::string& out, char32_t cp);

// CP437 text in UTF-8, each byte shown as the table shows it.
std::string Cp437ToUtf8(std::string_view cp437);

// Decodes the UTF-8 sequence at text[i] and advances i past it. -1, with i left
// where it was, when it is not valid UTF-8 (a stray continuation byte, an
// over-long form, a surrogate, beyond U+10FFFF, cut short by the end).
int32_t DecodeUtf8At(std::string_view text, std::size_t& i);

} // namespace rx
