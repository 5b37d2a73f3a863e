// Reading the data sources: lines, UTF-8 decoding, CP437 conversion, tokens.
#include "data/source_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "platform/cp437.h"

namespace rx::data {

void Diagnostics::Error(const std::string& file, int line, const std::string& text) {
    messages.push_back(file + ":" + std::to_string(line) + ": error: " + text);
    // Only this counter feeds Failed(), so a message added by Warning leaves the run successful.
    ++errors;
}

void Diagnostics::Warning(const std::string& file, int line, const std::string& text) {
    messages.push_back(file + ":" + std::to_string(line) + ": warning: " + text);
}

bool ReadSourceLines(const std::filesystem::path& path, std::vector<SourceLine>& lines) {
    std::ifstream in(path, std::ios::binary);
    // When the file cannot be opened, lines keeps its previous content, because the clear comes
    // after this test.
    if (!in) return false;
    lines.clear();
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
        // Blank lines are stored as well. Only CR and space are stripped, so a trailing tab stays
        // in the text.
        lines.push_back({number, text});
    }
    // Reaching the end of the file sets the eof and fail bits, which is normal here; only the bad
    // bit marks a read error. In that case lines holds what was read before it.
    return !in.bad();
}

std::vector<std::filesystem::path> SourceFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With ec passed in, a directory that cannot be opened gives the end iterator instead of an
    // exception, so the result is an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes the list repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

// Why the UTF-8 sequence at the start of text is not valid: its first byte can
// start none, the text ends inside it, or it is not a well-formed sequence.
std::string Utf8Fault(std::string_view text) {
    const auto b = static_cast<unsigned char>(text[0]);
    // Counts the bytes that should follow the first one: 0xE2 gives 2, so a text of only two bytes
    // is reported as truncated. The text must not be empty.
    const std::size_t extra = (b & 0xE0) == 0xC0   ? 1
                              : (b & 0xF0) == 0xE0 ? 2
                              : (b & 0xF8) == 0xF0 ? 3
                                                   : 0;
    if (extra == 0) return "invalid UTF-8 byte";
    if (extra >= text.size()) return "truncated UTF-8 sequence";
    return "invalid UTF-8 sequence";
}

} // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view text, std::string& error) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        // The loop has no step of its own: it relies on DecodeUtf8At to move i past each sequence,
        // and to leave i at the faulty one for Utf8Fault.
        const int32_t cp = DecodeUtf8At(text, i);
        if (cp < 0) {
            // Positions count characters, not bytes: a bad byte after one two-byte character is at
            // position 2.
            error = Utf8Fault(text.substr(i)) + " at position " + std::to_string(out.size() + 1);
            return std::nullopt;
        }
        out.push_back(static_cast<char32_t>(cp));
    }
    return out;
}

std::string CodePointName(char32_t cp) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

std::optional<std::vector<uint8_t>> ToCp437(std::u32string_view text, std::string& error) {
    std::vector<uint8_t> out;
    // Each code point becomes exactly one byte, so the result is as long as the text.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t cp = text[i];
        if (cp == U'\t') {
            error = "tab character at position " + std::to_string(i + 1) + "; use blanks";
            return std::nullopt;
        }
        const int b = UnicodeToCp437(cp);
        if (b < 0) {
            error = "character " + CodePointName(cp) + " at position " + std::to_string(i + 1) +
                    " has no CP437 form";
            return std::nullopt;
        }
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        // After trailing blanks start equals i, and no empty token is added.
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

std::optional<int> ParseInt(std::string_view token) {
    int value = 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // Parsing stops at the first non-digit, so "12x" fails on ptr, a value too large for int fails
    // on ec, and an empty token or a lone "+" fails too.
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    return value;
}

std::string_view Trim(std::string_view text) {
    std::size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    // The result is a view into the caller's text and must not outlive it. Text of blanks only
    // gives an empty view.
    return text.substr(a, b - a);
}

} // namespace rx::data
