// Parsing and checking data/settings.txt, and laying out ROSTERIX.SYS and the
// printer-name block.
#include "data/settings_source.h"

#include <cstdio>
#include <optional>

namespace rx::data {

namespace {

// The index is the colour number of the PC text attribute: ParseAttribute builds attributes from
// it and CheckScheme turns a background back into a name, so the order must not change.
constexpr std::array<std::string_view, 16> kColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light-grey",    "dark-grey", "light-blue", "light-green", "light-cyan",
    "light-red", "light-magenta", "yellow",    "white",
};

// The control characters by their usual names, for printer sequences.
constexpr std::array<std::string_view, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",
};

// The attributes a monochrome adapter shows: normal, intense, underline and
// reverse, with and without intensity.
constexpr std::array<uint8_t, 6> kMonochromeAttributes = {0x01, 0x07, 0x09, 0x0F, 0x70, 0x78};

std::string Hex(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02Xh", value);
    return buffer;
}

// Splits a line into tokens; a quoted token ("..." or '...') may hold blanks
// and keeps its quotes; '#' outside quotes starts a comment.
bool SplitLine(std::string_view text, std::vector<std::string>& out, std::string& error) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        // '#' is looked for only where a token would start, so a '#' inside an unquoted token
        // stays part of it.
        if (i >= text.size() || text[i] == '#') break;
        std::size_t start = i;
        if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            // Only the same kind of quote closes the token, so "..." may hold an apostrophe. There
            // is no escape, and a quote cannot appear inside its own kind.
            std::size_t close = text.find(quote, i + 1);
            if (close == std::string_view::npos) {
                error = std::string("a ") + quote + " is not closed";
                return false;
            }
            i = close + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        }
        // The quotes stay on so that callers can tell quoted text from bare words with IsQuoted:
        // "none" in quotes is four printer bytes, none without them is an empty sequence.
        out.emplace_back(text.substr(start, i - start));
    }
    return true;
}

bool IsQuoted(const std::string& t, char quote) {
    // The length test refuses a lone quote, which would otherwise count as both ends, and keeps
    // the callers' substr(1, size - 2) in range.
    return t.size() >= 2 && t.front() == quote && t.back() == quote;
}

// "1Bh" or "0x1B": a byte in hexadecimal.
std::optional<int> ParseHexByte(const std::string& t) {
    std::string digits;
    // The 'h' form is tried first. A token with neither mark is refused, so a bare '10' is not
    // taken for hexadecimal.
    if (t.size() >= 2 && (t.back() == 'h' || t.back() == 'H'))
        digits = t.substr(0, t.size() - 1);
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        digits = t.substr(2);
    else
        return std::nullopt;
    // Two digits at most keep the result within 0..255, so callers may cast it to a byte.
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : digits) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

std::optional<int> ColourNumber(const std::string& name) {
    for (std::size_t i = 0; i < kColourNames.size(); ++i)
        if (kColourNames[i] == name) return static_cast<int>(i);
    return std::nullopt;
}

// "XXh" or "<foreground> on <background>".
std::optional<uint8_t> ParseAttribute(const std::vector<std::string>& t, std::size_t at,
                                      std::string& error) {
    if (t.size() == at + 1) {
        if (auto v = ParseHexByte(t[at])) return static_cast<uint8_t>(*v);
        error = "'" + t[at] +
                "' is neither a hexadecimal attribute (such as 1Fh) nor "
                "'<colour> on <colour>'";
        return std::nullopt;
    }
    if (t.size() == at + 3 && t[at + 1] == "on") {
        auto fg = ColourNumber(t[at]);
        auto bg = ColourNumber(t[at + 2]);
        if (!fg || !bg) {
            error = "unknown colour '" + (fg ? t[at + 2] : t[at]) + "'";
            return std::nullopt;
        }
        // A background above 7 would set bit 7 of the byte, the blink bit CheckScheme refuses.
        if (*bg > 7) {
            error = "background '" + t[at + 2] +
                    "' is a bright colour; backgrounds are black to light-grey (bright "
                    "backgrounds blink)";
            return std::nullopt;
        }
        // 'white on blue' is 1 shifted left by 4, or 15: 1Fh.
        return static_cast<uint8_t>(*bg << 4 | *fg);
    }
    error = "write a colour as XXh or as '<colour> on <colour>'";
    return std::nullopt;
}

// The bytes of a printer sequence: control names, hexadecimal bytes, 'c' or
// "text" for printable characters.
bool ParseSequenceBytes(const std::vector<std::string>& t, std::size_t at,
                        std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    // 'none' counts only as the single token; among others it is an unknown name.
    if (t.size() == at + 1 && t[at] == "none") return true;
    for (std::size_t i = at; i < t.size(); ++i) {
        const std::string& tok = t[i];
        if (IsQuoted(tok, '\'') || IsQuoted(tok, '"')) {
            const std::string inner = tok.substr(1, tok.size() - 2);
            if (inner.empty() || (tok[0] == '\'' && inner.size() != 1)) {
                error = "'c' holds one character, \"text\" one or more";
                return false;
            }
            for (char c : inner) {
                // Where char is signed, bytes from 80h up are negative and fail the first test;
                // where it is unsigned they fail the second. Either way UTF-8 sequences are
                // refused.
                if (c < 0x20 || c > 0x7E) {
                    error = "quoted text holds printable ASCII only; name control codes";
                    return false;
                }
                out.push_back(static_cast<uint8_t>(c));
            }
            continue;
        }
        // Hexadecimal comes before the names without hiding one: SOH ends in 'H', but 'S' is no
        // hexadecimal digit, so it goes on to the table. The form feed 'FF' has no 'h' and is read
        // as a name, 0Ch, while 'FFh' is the byte 255.
        if (auto v = ParseHexByte(tok)) {
            out.push_back(static_cast<uint8_t>(*v));
            continue;
        }
        bool named = false;
        // The index in the table is the code itself: ESC stands at 27, which is 1Bh.
        for (std::size_t c = 0; c < kControlNames.size(); ++c) {
            if (kControlNames[c] == tok) {
                out.push_back(static_cast<uint8_t>(c));
                named = true;
            }
        }
        if (tok == "SP") out.push_back(0x20), named = true;
        if (tok == "DEL") out.push_back(0x7F), named = true;
        if (!named) {
            error = "'" + tok +
                    "' is not a byte: use a control name (ESC, LF...), XXh, 'c' "
                    "or \"text\"";
            return false;
        }
    }
    return true;
}

// What ReadSettings notes about a scheme besides its colours: the lines where things were given,
// for messages and for finding duplicates and gaps.
struct SchemeDraft {
    bool defined = false;
    int line = 0;
    std::array<int, kRoleCount> roleLine{}; // 0 = role not given yet
};

// The same for a printer. Element i belongs to settings.printers[i]; the two lists are extended
// together. A line of 0 means not given.
struct PrinterDraft {
    int line = 0;
    std::array<int, kPrinterSequences> sequenceLine{};
    int flagLine = 0;
};

// Checks one scheme after the whole file is read, since its rules compare roles that may come in
// any order. Each role is first checked alone, then some against the others they must differ from.
// Faults are reported at the line that gave the role, and a missing role at the scheme's own line.
void CheckScheme(int n, const ColourScheme& s, const SchemeDraft& d, const std::string& file,
                 Diagnostics& diag) {
    for (int k = 1; k <= kRoleCount; ++k) {
        const auto idx = static_cast<std::size_t>(k - 1);
        const int line = d.roleLine[idx];
        if (line == 0) {
            diag.Error(file, d.line,
                       "scheme " + std::to_string(n) + " gives no colour for role " +
                           std::to_string(k) + " (" + std::string(kRoleNames[idx]) + ")");
            continue;
        }
        const uint8_t a = s.attributes[idx];
        const std::string what = "scheme " + std::to_string(n) + ", role " + std::to_string(k) +
                                 " (" + std::string(kRoleNames[idx]) + "): ";
        // 1Fh splits into foreground 15 and background 1. The background mask leaves out the blink
        // bit, which is why that bit has a test of its own below.
        const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
        if (fg == bg)
            diag.Error(file, line,
                       what + "foreground and background are both " +
                           std::string(kColourNames[static_cast<std::size_t>(bg)]) +
                           "; the role would vanish");
        // Only values written in hexadecimal can bring this bit in, as ParseAttribute refuses
        // bright backgrounds by name.
        if (a & 0x80) diag.Error(file, line, what + "the blink bit (80h) is set");
        // Scheme 1 is held to the monochrome list and scheme 2 to greys; the others may use
        // whatever colours pass the remaining tests.
        if (n == 1) {
            bool allowed = false;
            for (uint8_t m : kMonochromeAttributes) allowed = allowed || a == m;
            if (!allowed)
                diag.Error(file, line,
                           what + Hex(a) +
                               " cannot be shown on a monochrome display; use 01h, 07h, 09h, "
                               "0Fh, 70h or 78h");
        }
        if (n == 2) {
            const bool grey = (fg == 0 || fg == 7 || fg == 8 || fg == 15) && (bg == 0 || bg == 7);
            if (!grey)
                diag.Error(file, line,
                           what + Hex(a) +
                               " is not a grey; scheme 2 uses black, dark-grey, light-grey and "
                               "white only");
        }
    }
    // Where the user types (the input areas, the printer box and the cursor
    // cell, which fills a one-cell box) must stand out from normal text, and the
    // cursor cell from the area it moves in.
    const auto background = [&](int role) {
        return (s.attributes[static_cast<std::size_t>(role - 1)] >> 4) & 0x07;
    };
    const auto given = [&](int role) {
        return d.roleLine[static_cast<std::size_t>(role - 1)] != 0;
    };
    const auto where = [&](int role) {
        const auto idx = static_cast<std::size_t>(role - 1);
        return "scheme " + std::to_string(n) + ", role " + std::to_string(role) + " (" +
               std::string(kRoleNames[idx]) + "): ";
    };
    // A role not given is skipped, since its absence has been reported already. Only backgrounds
    // are compared: with 07h for normal text, 0Fh for the input area is an error, and 70h is
    // accepted.
    for (int role : {4, 8, 12}) {
        if (given(1) && given(role) && background(role) == background(1))
            diag.Error(file, d.roleLine[static_cast<std::size_t>(role - 1)],
                       where(role) + "the background of normal text (role 1); a place to type "
                                     "needs a background of its own");
    }
    // Here the whole attribute counts, so a different foreground is enough to tell the cursor cell
    // from the input area.
    if (given(4) && given(12) && s.attributes[3] == s.attributes[11])
        diag.Error(file, d.roleLine[11],
                   where(12) + "the same as the input area (role 4); the cursor cell would vanish");
}

} // namespace

// Reads the file in one pass, then checks what only the whole file can show: missing lines,
// complete schemes and printers, and the selected printer. settings.printers must be empty on
// entry, because printer numbers and the final count come from its size. On false, settings may
// hold a partial result.
bool ReadSettings(const std::filesystem::path& path, Diagnostics& diag, Settings& settings) {
    const std::string file = path.string();
    const int errorsBefore = diag.errors;
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines)) {
        diag.Error(file, 0, "cannot read the settings file");
        return false;
    }
    std::array<SchemeDraft, kColourSchemes> schemes{};
    std::vector<PrinterDraft> printers;
    int versionLine = 0, printerNumberLine = 0, memoryLine = 0, schemeNumberLine = 0;
    // The header line last accepted decides where 'attributes', role, 'sequence' and 'lineEndFlag'
    // lines belong. Outside their context they end up as unknown lines.
    enum class Context { Top, Scheme, Printer } context = Context::Top;
    int current = 0; // scheme or printer number being read

    // Notes the line where a keyword first appeared and refuses a second one. For the file-level
    // settings it runs before the value is checked, so a malformed line still counts as present
    // and is not reported again as missing.
    auto once = [&](int& seen, int line, const char* what) {
        if (seen != 0) {
            diag.Error(file, line,
                       std::string("'") + what + "' is already given on line " +
                           std::to_string(seen));
            return false;
        }
        seen = line;
        return true;
    };

    for (const SourceLine& src : lines) {
        std::vector<std::string> t;
        std::string error;
        if (!SplitLine(src.text, t, error)) {
            diag.Error(file, src.number, error);
            continue;
        }
        if (t.empty()) continue;
        const std::string& key = t[0];

        if (key == "version") {
            if (!once(versionLine, src.number, "version")) continue;
            // The parts are separate whole numbers, not a decimal fraction: '1.10' gives major 1
            // and minor 10. Each is stored in one byte, hence the limit of 255.
            const std::size_t dot = t.size() == 2 ? t[1].find('.') : std::string::npos;
            auto major = dot != std::string::npos ? ParseInt(t[1].substr(0, dot)) : std::nullopt;
            auto minor = dot != std::string::npos ? ParseInt(t[1].substr(dot + 1)) : std::nullopt;
            if (!major || !minor || *major < 0 || *major > 255 || *minor < 0 || *minor > 255) {
                diag.Error(file, src.number, "write the version as 'version <major>.<minor>'");
                continue;
            }
            settings.versionMajor = static_cast<uint8_t>(*major);
            settings.versionMinor = static_cast<uint8_t>(*minor);
            context = Context::Top;
        } else if (key == "printerNumber") {
            if (!once(printerNumberLine, src.number, "printerNumber")) continue;
            auto n = t.size() == 2 ? ParseInt(t[1]) : std::nullopt;
            if (!n)
                diag.Error(file, src.number, "write 'printerNumber <number>'");
            else
                settings.printerNumber = *n;
            context = Context::Top;
        } else if (key == "memory") {
            if (!once(memoryLine, src.number, "memory")) continue;
            // The unit must be a token of its own: 'memory 256 KB', not '256KB'.
            auto kb = t.size() == 3 && t[2] == "KB" ? ParseInt(t[1]) : std::nullopt;
            if (!kb)
                diag.Error(file, src.number, "write 'memory <kilobytes> KB'");
            else if (*kb < 150 || *kb > 640)
                diag.Error(file, src.number, "memory must be 150 to 640 KB");
            else
                settings.memoryKb = *kb;
            context = Context::Top;
        } else if (key == "colourSchemeNumber") {
            if (!once(schemeNumberLine, src.number, "colourSchemeNumber")) continue;
            auto n = t.size() == 2 ? ParseInt(t[1]) : std::nullopt;
            if (!n || *n < 0 || *n > kColourSchemes)
                diag.Error(file, src.number,
                           "colourSchemeNumber must be 0 (chosen by the display) to 10");
            else
                settings.colourSchemeNumber = *n;
            context = Context::Top;
        } else if (key == "scheme") {
            auto n = t.size() == 3 && IsQuoted(t[2], '"') ? ParseInt(t[1]) : std::nullopt;
            if (!n) {
                diag.Error(file, src.number, "write 'scheme <number> \"<name>\"'");
                // Leaving the old context matters: otherwise the lines under a refused header
                // would be stored in the scheme before it.
                context = Context::Top;
                continue;
            }
            if (*n < 1 || *n > kColourSchemes) {
                diag.Error(file, src.number, "scheme numbers run from 1 to 10");
                context = Context::Top;
                continue;
            }
            // Schemes may come in any order, as their number picks the slot; a missing one is
            // found after the loop.
            SchemeDraft& d = schemes[static_cast<std::size_t>(*n - 1)];
            if (d.defined) {
                diag.Error(file, src.number,
                           "scheme " + std::to_string(*n) + " is already defined on line " +
                               std::to_string(d.line));
                context = Context::Top;
                continue;
            }
            d.defined = true;
            d.line = src.number;
            settings.schemes[static_cast<std::size_t>(*n - 1)].name =
                t[2].substr(1, t[2].size() - 2);
            context = Context::Scheme;
            current = *n;
        } else if (key == "printer") {
            auto n = t.size() == 3 && IsQuoted(t[2], '"') ? ParseInt(t[1]) : std::nullopt;
            if (!n) {
                diag.Error(file, src.number, "write 'printer <number> \"<name>\"'");
                context = Context::Top;
                continue;
            }
            // Printers, unlike schemes, are appended, so the number has to be the next one: with
            // two printers read, only 3 is accepted.
            if (*n != static_cast<int>(settings.printers.size()) + 1) {
                diag.Error(file, src.number,
                           "printer " + std::to_string(*n) +
                               " out of order: printers are "
                               "numbered 1, 2, 3... in the order they are written (expected " +
                               std::to_string(settings.printers.size() + 1) + ")");
                context = Context::Top;
                continue;
            }
            Printer p;
            p.name = t[2].substr(1, t[2].size() - 2);
            // The name is measured in CP437 characters, as the printer box shows it, not in UTF-8
            // bytes. Nothing is stored in nameCp437 when it fails a test.
            std::string err;
            auto decoded = DecodeUtf8(p.name, err);
            auto bytes = decoded ? ToCp437(*decoded, err) : std::nullopt;
            if (!bytes) {
                diag.Error(file, src.number, "printer name: " + err);
            } else if (bytes->empty()) {
                diag.Error(file, src.number, "the printer name is empty");
            } else if (bytes->size() > static_cast<std::size_t>(kPrinterNameCells)) {
                diag.Error(file, src.number,
                           "printer name is " + std::to_string(bytes->size()) +
                               " characters; the printer box holds 36");
            } else {
                p.nameCp437 = *bytes;
            }
            // The printer is added even with a faulty name, so that the numbers after it still
            // match and its own lines are checked too.
            settings.printers.push_back(p);
            printers.push_back({src.number, {}, 0});
            context = Context::Printer;
            current = *n;
        } else if (context == Context::Scheme && key == "attributes") {
            SchemeDraft& d = schemes[static_cast<std::size_t>(current - 1)];
            if (t.size() != 1 + static_cast<std::size_t>(kRoleCount)) {
                diag.Error(file, src.number,
                           "'attributes' needs 20 hexadecimal bytes, one for each role");
                continue;
            }
            // An alternative to twenty role lines. Both forms fill the same roleLine entries, so a
            // role given by both is reported. After a fault the values before it stay and the rest
            // of the line is dropped.
            for (std::size_t k = 0; k < static_cast<std::size_t>(kRoleCount); ++k) {
                std::string tok = t[k + 1];
                // The 'h' is optional here: '1F' becomes '1Fh' before parsing. SplitLine yields no
                // empty tokens, so back() has a character to read.
                if (tok.back() != 'h' && tok.back() != 'H') tok += 'h';
                auto v = ParseHexByte(tok);
                if (!v) {
                    diag.Error(file, src.number, "'" + t[k + 1] + "' is not a hexadecimal byte");
                    break;
                }
                if (d.roleLine[k] != 0) {
                    diag.Error(file, src.number,
                               "role " + std::to_string(k + 1) + " is already given on line " +
                                   std::to_string(d.roleLine[k]));
                    break;
                }
                settings.schemes[static_cast<std::size_t>(current - 1)].attributes[k] =
                    static_cast<uint8_t>(*v);
                d.roleLine[k] = src.number;
            }
        } else if (context == Context::Scheme && ParseInt(key)) {
            const int k = *ParseInt(key);
            if (k < 1 || k > kRoleCount) {
                diag.Error(file, src.number,
                           "colour role " + std::to_string(k) + " is outside 1..20");
                continue;
            }
            const auto idx = static_cast<std::size_t>(k - 1);
            // The name must agree with the number, so a role line under the wrong number is
            // refused instead of colouring another role: '3 title-bar white on blue' is accepted,
            // '4 title-bar white on blue' is not.
            if (t.size() < 3 || t[1] != kRoleNames[idx]) {
                diag.Error(file, src.number,
                           "role " + std::to_string(k) + " is '" + std::string(kRoleNames[idx]) +
                               "'; write '" + std::to_string(k) + " " +
                               std::string(kRoleNames[idx]) + " <colour>'");
                continue;
            }
            SchemeDraft& d = schemes[static_cast<std::size_t>(current - 1)];
            if (d.roleLine[idx] != 0) {
                diag.Error(file, src.number,
                           "role " + std::to_string(k) + " is already given on line " +
                               std::to_string(d.roleLine[idx]));
                continue;
            }
            auto a = ParseAttribute(t, 2, error);
            if (!a) {
                diag.Error(file, src.number, error);
                continue;
            }
            settings.schemes[static_cast<std::size_t>(current - 1)].attributes[idx] = *a;
            // Set only once the colour is stored, so a refused line leaves the role open for a
            // later one; if none comes, CheckScheme reports it.
            d.roleLine[idx] = src.number;
        } else if (context == Context::Printer && key == "sequence") {
            auto k = t.size() >= 3 ? ParseInt(t[1]) : std::nullopt;
            if (!k || *k < 1 || *k > kPrinterSequences) {
                diag.Error(file, src.number,
                           "write 'sequence <1 to 9> <bytes>' or "
                           "'sequence <1 to 9> none'");
                continue;
            }
            PrinterDraft& d = printers.back();
            const auto idx = static_cast<std::size_t>(*k - 1);
            if (d.sequenceLine[idx] != 0) {
                diag.Error(file, src.number,
                           "sequence " + std::to_string(*k) + " is already given on line " +
                               std::to_string(d.sequenceLine[idx]));
                continue;
            }
            std::vector<uint8_t> bytes;
            if (!ParseSequenceBytes(t, 2, bytes, error)) {
                diag.Error(file, src.number, error);
                continue;
            }
            if (bytes.size() > static_cast<std::size_t>(kSequenceBytes)) {
                diag.Error(file, src.number,
                           "sequence " + std::to_string(*k) + " has " +
                               std::to_string(bytes.size()) + " bytes; at most 7 fit");
                continue;
            }
            auto& seq = settings.printers.back().sequences[idx];
            // Unused places are cleared to 0, and BuildSettingsFile copies them with the rest. ESC
            // 'E' is stored as 1Bh, 45h and then zeros.
            seq.fill(0);
            std::copy(bytes.begin(), bytes.end(), seq.begin());
            d.sequenceLine[idx] = src.number;
        } else if (context == Context::Printer && key == "lineEndFlag") {
            PrinterDraft& d = printers.back();
            auto v = t.size() == 2 ? ParseInt(t[1]) : std::nullopt;
            if (!v || *v < 0 || *v > 255) {
                diag.Error(file, src.number, "write 'lineEndFlag 0' or 'lineEndFlag 1'");
                continue;
            }
            if (!once(d.flagLine, src.number, "lineEndFlag")) continue;
            settings.printers.back().lineEndFlag = static_cast<uint8_t>(*v);
        } else {
            diag.Error(file, src.number, "unknown line '" + std::string(Trim(src.text)) + "'");
        }
    }

    const int lastLine = lines.empty() ? 1 : lines.back().number;
    if (versionLine == 0) diag.Error(file, lastLine, "no 'version' line");
    if (printerNumberLine == 0) diag.Error(file, lastLine, "no 'printerNumber' line");
    if (memoryLine == 0) diag.Error(file, lastLine, "no 'memory' line");
    if (schemeNumberLine == 0) diag.Error(file, lastLine, "no 'colourSchemeNumber' line");
    for (int n = 1; n <= kColourSchemes; ++n) {
        const SchemeDraft& d = schemes[static_cast<std::size_t>(n - 1)];
        if (!d.defined)
            diag.Error(file, lastLine, "colour scheme " + std::to_string(n) + " is missing");
        else
            CheckScheme(n, settings.schemes[static_cast<std::size_t>(n - 1)], d, file, diag);
    }
    const int count = static_cast<int>(settings.printers.size());
    if (count < 1 || count > kMaxPrinters)
        diag.Error(file, count == 0 ? lastLine : printers.back().line,
                   "there are " + std::to_string(count) + " printers; the table holds 1 to 100");
    for (std::size_t i = 0; i < printers.size(); ++i) {
        // A sequence without bytes must be written as 'none', so a forgotten one is told apart
        // from an empty one.
        for (int k = 1; k <= kPrinterSequences; ++k)
            if (printers[i].sequenceLine[static_cast<std::size_t>(k - 1)] == 0)
                diag.Error(file, printers[i].line,
                           "printer " + std::to_string(i + 1) + " gives no sequence " +
                               std::to_string(k) + " (write 'sequence " + std::to_string(k) +
                               " none' for no bytes)");
        if (printers[i].flagLine == 0)
            diag.Error(file, printers[i].line,
                       "printer " + std::to_string(i + 1) + " has no 'lineEndFlag' line");
    }
    // Skipped when the number or the table is missing, as both have been reported above.
    if (printerNumberLine != 0 && count >= 1 &&
        (settings.printerNumber < 1 || settings.printerNumber > count))
        diag.Error(file, printerNumberLine,
                   "printerNumber " + std::to_string(settings.printerNumber) +
                       " names no printer of the table (1 to " + std::to_string(count) + ")");
    return diag.errors == errorsBefore;
}

// Lays out the bytes of the file: a configuration block, then one record for each printer. The
// vector starts as zeros, so places not written below stay 0. It checks nothing, and relies on
// ReadSettings having accepted the values.
std::vector<uint8_t> BuildSettingsFile(const Settings& s) {
    std::vector<uint8_t> out(kPrinterTableStart + kPrinterRecordSize * s.printers.size(), 0);
    // Memory is stored in paragraphs of 16 bytes, 64 to a kilobyte. The largest setting, 640 KB,
    // gives 40960 (A000h), which fits the 16-bit field.
    const unsigned paragraphs = static_cast<unsigned>(s.memoryKb) * 64;
    out[0] = static_cast<uint8_t>(s.printerNumber & 0xFF);
    out[1] = static_cast<uint8_t>((s.printerNumber >> 8) & 0xFF);
    out[2] = static_cast<uint8_t>(paragraphs & 0xFF);
    out[3] = static_cast<uint8_t>((paragraphs >> 8) & 0xFF);
    out[4] = s.versionMajor;
    out[5] = s.versionMinor;
    out[6] = static_cast<uint8_t>(s.colourSchemeNumber);
    // The schemes follow the single settings without gaps: ten schemes of 20 attributes fill bytes
    // 7 to 206, up to the printer table.
    for (std::size_t k = 0; k < s.schemes.size(); ++k)
        std::copy(s.schemes[k].attributes.begin(), s.schemes[k].attributes.end(),
                  out.begin() + 7 + static_cast<std::ptrdiff_t>(kSchemeBytes * k));
    // Printer n begins at byte 207, the last byte of the configuration block:
    // byte 0 of every printer record is unused and stays 0.
    for (std::size_t n = 0; n < s.printers.size(); ++n) {
        const Printer& p = s.printers[n];
        const std::size_t base = kPrinterTableStart + kPrinterRecordSize * n;
        // Sequences start 8 bytes apart and hold at most 7 bytes, so a 0 follows even a full one.
        // The first sequence of printer 1 starts at byte 208, the second at 216.
        for (std::size_t k = 0; k < static_cast<std::size_t>(kPrinterSequences); ++k)
            std::copy(p.sequences[k].begin(), p.sequences[k].end(),
                      out.begin() + static_cast<std::ptrdiff_t>(base + 8 * k + 1));
        out[base + 73] = p.lineEndFlag;
    }
    return out;
}

Block PrinterNamesBlock(const Settings& s) {
    Block b;
    b.number = kPrinterNamesBlock;
    b.name = "printer-names";
    b.file = "settings.txt";
    // Never shown as a whole: each line is decoded into a printer box, so the
    // rows may run past the screen and the clear rectangle stays empty.
    const int n = static_cast<int>(s.printers.size());
    // 36 columns at the right edge: columns 44-79, and rows 0 to n - 1. Without printers the last
    // row is -1, which makes the rectangle empty, in step with the absent rows.
    b.text = {0, kScreenColumns - kPrinterNameCells, n - 1, kScreenColumns - 1};
    for (const Printer& p : s.printers) {
        std::vector<Cell> row(static_cast<std::size_t>(kPrinterNameCells),
                              Cell{' ', kRolePrinterBox});
        // A short name keeps the blanks set above after it; the second test keeps a name longer
        // than the row from writing past it.
        for (std::size_t i = 0; i < p.nameCp437.size() && i < row.size(); ++i)
            row[i].ch = p.nameCp437[i];
        b.rows.push_back(std::move(row));
    }
    return b;
}

} // namespace rx::data
