// Text from other programs: files in a Western European single-byte encoding
// read as UTF-8, and characters code page 437 lacks spelled with the letters it
// has. Both go through the C library's iconv.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rx {

enum class TextEncoding : uint8_t { Utf8, Windows1252, Iso8859_1 };

// The encoding named utf-8, windows-1252 (cp1252) or iso-8859-1 (latin1), in
// capitals or not; false for any other name.
bool TextEncodingNamed(std::string_view name, TextEncoding& encoding);

// text, in encoding, as UTF-8 in out. false, with offset the first byte the
// encoding does not define (five bytes of Windows-1252 have no character),
// when it cannot be read. UTF-8 is copied as it is.
bool ConvertToUtf8(std::string_view text, TextEncoding encoding, std::string& out,
                   std::size_t& offset);

// The usual spelling in code page 437 of a character it lacks, as CP437 bytes
// in out: Ł as L, Ø as O, Á as A, € as EUR, ő as ö. false when there is none
// (中). The caller checks that a list can store the bytes.
bool TransliterateToCp437(char32_t cp, std::string& out);

} // namespace rx
