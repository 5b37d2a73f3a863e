// Reading the data sources: lines of a text file, UTF-8 to CP437, tokens and
// numbers, and the list of errors that fails the build.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rx::data {

// Errors and warnings, each naming a file and a line. Any error fails the run.
struct Diagnostics {
    std::vector<std::string> messages;
    int errors = 0;

    void Error(const std::string& file, int line, const std::string& text);
    void Warning(const std::string& file, int line, const std::string& text);
    bool Failed() const { return errors > 0; }
};

struct SourceLine {
    int number = 0;   // 1-based line number in the file
    std::string text; // without the line end and without trailing blanks
};

// The lines of a text file. False when it cannot be read.
bool ReadSourceLines(const std::filesystem::path& path, std::vector<SourceLine>& lines);

// The .txt files directly inside a directory, sorted by name.
std::vector<std::filesystem::path> SourceFiles(const std::filesystem::path& dir);

// Decodes UTF-8 text. On failure sets error and returns nothing.
std::optional<std::u32string> DecodeUtf8(std::string_view text, std::string& error);

// Converts code points to CP437 bytes. On failure sets error (naming the
// character and its 1-based position) and returns nothing.
std::optional<std::vector<uint8_t>> ToCp437(std::u32string_view text, std::string& error);

// "U+2192" style name of a code point.
std::string CodePointName(char32_t cp);

// Splits at runs of blanks.
std::vector<std::string> Tokens(std::string_view text);

// A decimal integer taking the whole token.
std::optional<int> ParseInt(std::string_view token);

// Removes leading and trailing blanks.
std::string_view Trim(std::string_view text);

} // namespace rx::data
