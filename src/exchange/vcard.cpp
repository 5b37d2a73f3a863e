// ParseVcards and the vCard writer: content lines unfolded and split into
// group, name, parameters and value; quoted-printable and the 8-bit charsets
// of older writers decoded to UTF-8; lines folded at 75 octets on the way out.
#include "exchange/vcard.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace rx {

namespace {

// Only a to z change. Bytes from 80h up stay as they are, so UTF-8 text can go through without
// damage, whatever the locale.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

// Equality without regard to the case of ASCII letters, as vCard names and keywords are compared.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

bool ContainsWord(std::string_view s, std::string_view word) {
    // Adding to i instead of subtracting the sizes keeps the unsigned arithmetic from wrapping
    // when s is shorter than word.
    for (std::size_t i = 0; i + word.size() <= s.size(); ++i)
        if (SameWord(s.substr(i, word.size()), word)) return true;
    return false;
}

bool ValidUtf8(std::string_view s) {
    // DecodeUtf8At moves i past what it reads, so the loop has no step of its own.
    for (std::size_t i = 0; i < s.size();)
        if (DecodeUtf8At(s, i) < 0) return false;
    return true;
}

// The value 0 to 15 of a hex digit in either case, or -1, which DecodeQuotedPrintable takes as a
// sign to keep the = literally.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Upper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Quoted-printable: =XX is the byte XX; an = not followed by two hex digits is kept.
std::string DecodeQuotedPrintable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie within s, so a "=4" at the very end is copied as it stands.
        // "=C3=A9" gives the two bytes C3h A9h; what they mean is settled later by the charset.
        if (s[i] == '=' && i + 2 < s.size()) {
            const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The code points of 80h to 9Fh in Windows-1252 (the C1 control where it has none).
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// How the bytes of a value are to be read. Unknown leads to an error in ParseLine unless the value
// is binary.
enum class Charset : uint8_t { Utf8, Latin1, Latin9, Windows1252, Unknown };

// A missing name counts as UTF-8, and so does ASCII, which is a subset of it.
// PendingValue::charsetGiven tells the missing name from a stated one.
Charset CharsetNamed(std::string_view name) {
    if (name.empty() || SameWord(name, "UTF-8") || SameWord(name, "UTF8") ||
        SameWord(name, "US-ASCII") || SameWord(name, "ASCII"))
        return Charset::Utf8;
    if (SameWord(name, "ISO-8859-1") || SameWord(name, "LATIN1") || SameWord(name, "ISO8859-1"))
        return Charset::Latin1;
    if (SameWord(name, "ISO-8859-15") || SameWord(name, "LATIN9") || SameWord(name, "ISO8859-15"))
        return Charset::Latin9;
    if (SameWord(name, "WINDOWS-1252") || SameWord(name, "CP1252")) return Charset::Windows1252;
    return Charset::Unknown;
}

// Latin-1 bytes equal their code points, so the final return serves it directly. Windows-1252
// departs from that in 80h to 9Fh, and Latin-9 in the eight bytes of the switch, such as A4h for
// the euro sign.
char32_t EightBitCodePoint(uint8_t b, Charset charset) {
    if (charset == Charset::Windows1252 && b >= 0x80 && b <= 0x9F)
        return kWindows1252High[b - 0x80];
    if (charset == Charset::Latin9) {
        switch (b) {
        case 0xA4:
            return 0x20AC;
        case 0xA6:
            return 0x0160;
        case 0xA8:
            return 0x0161;
        case 0xB4:
            return 0x017D;
        case 0xB8:
            return 0x017E;
        case 0xBC:
            return 0x0152;
        case 0xBD:
            return 0x0153;
        case 0xBE:
            return 0x0178;
        default:
            break;
        }
    }
    return b;
}

std::string EightBitToUtf8(std::string_view s, Charset charset) {
    std::string out;
    for (const char c : s) AppendUtf8(out, EightBitCodePoint(static_cast<uint8_t>(c), charset));
    return out;
}

// RFC 6868 carets in a parameter value: ^n a line break, ^^ a caret, ^' a quote.
std::string Uncareted(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '^' && i + 1 < s.size()) {
            const char n = s[i + 1];
            if (n == 'n' || n == 'N' || n == '^' || n == '\'') {
                // The caret and its letter become one character; a caret before anything else
                // falls through and is kept.
                out += n == '^' ? '^' : n == '\'' ? '"' : '\n';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The position of the first c in s outside double quotes, or npos.
std::size_t FindUnquoted(std::string_view s, char c, std::size_t from = 0) {
    // Quotes are counted from the starting position, so from must itself lie outside quotes.
    // SplitUnquoted meets this by starting just after a separator found unquoted.
    bool quoted = false;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '"')
            quoted = !quoted;
        else if (s[i] == c && !quoted)
            return i;
    }
    return std::string_view::npos;
}

// Splits at the separators outside double quotes.
std::vector<std::string_view> SplitUnquoted(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Gives at least one part, an empty one for empty input, so ParseLine may take parts[0]
    // unchecked. The parts are views into s and must not outlive it.
    for (;;) {
        const std::size_t at = FindUnquoted(s, separator, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? s.npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// The outer quotes go first and the carets second; the other way round, a quote made from ^' at an
// end could be taken for an outer one.
std::string Unquoted(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return Uncareted(s);
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// A parameter of 2.1 given as a bare word: an encoding, a charset-less value type, or a type.
VcardParameter BareParameter(std::string_view word) {
    // Encodings are compared and stored in capitals, while a type keeps its spelling because
    // VcardHasType ignores case. "HOME" thus acts like TYPE=HOME and "BASE64" like
    // ENCODING=BASE64.
    const std::string w = VcardUpcased(word);
    if (w == "QUOTED-PRINTABLE" || w == "BASE64" || w == "8BIT" || w == "7BIT")
        return {"ENCODING", {w}};
    return {"TYPE", {std::string(word)}};
}

// One content line after joining, with the number, from 1, of the physical line it began on, for
// error messages.
struct LogicalLine {
    std::string text;
    int line = 0;
};

// Physical lines (LF or CR LF ended) joined where folded (the next line
// starts with a blank or a tab) or softly broken in quoted-printable (ends with =).
std::vector<LogicalLine> Unfold(std::string_view text) {
    std::vector<std::string_view> physical;
    // A line break at the very end of the text adds no empty line, since start then equals the
    // size and the loop stops.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        physical.push_back(line);
        start = end + 1;
    }
    std::vector<LogicalLine> logical;
    for (std::size_t i = 0; i < physical.size();) {
        LogicalLine l{std::string(physical[i]), static_cast<int>(i) + 1};
        ++i;
        for (;;) {
            // Looked for again after each join, because the colon or the encoding may itself
            // arrive with a continuation line.
            const std::size_t colon = FindUnquoted(l.text, ':');
            const bool quotedPrintable =
                colon != std::string::npos &&
                ContainsWord(std::string_view(l.text).substr(0, colon), "QUOTED-PRINTABLE");
            // Tested before folding, since the two joins differ: here the = goes and the next line
            // is added whole, with any leading blank. "=C3=" followed by "=A9" becomes "=C3=A9".
            if (i < physical.size() && quotedPrintable && !l.text.empty() && l.text.back() == '=') {
                l.text.pop_back();
                l.text += physical[i++];
            } else if (i < physical.size() && !physical[i].empty() &&
                       (physical[i][0] == ' ' || physical[i][0] == '\t')) {
                // Exactly one blank or tab belongs to the fold; further ones are part of the text.
                l.text += physical[i++].substr(1);
            } else {
                break;
            }
        }
        logical.push_back(std::move(l));
    }
    return logical;
}

// True for an empty line too.
bool IsBlank(std::string_view s) {
    for (const char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// A property's value before its charset is known: the raw bytes and how to read them.
struct PendingValue {
    std::string bytes;
    Charset charset = Charset::Utf8;
    // Separates a stated UTF-8 from a missing charset, which are both Charset::Utf8; FinishValue
    // is stricter with the stated one.
    bool charsetGiven = false;
    // A base64 value, which is kept in its encoded form.
    bool binary = false;
};

// Fills in all of p but its value, which goes to pending as bytes: the card's version, needed to
// read them, may not be known yet. On false, error names the line.
bool ParseLine(const LogicalLine& l, VcardProperty& p, PendingValue& pending, std::string& error) {
    const std::size_t colon = FindUnquoted(l.text, ':');
    if (colon == std::string::npos) {
        error = "line " + std::to_string(l.line) + ": a line of a card without a colon";
        return false;
    }
    const std::string_view head = std::string_view(l.text).substr(0, colon);
    const std::vector<std::string_view> parts = SplitUnquoted(head, ';');
    std::string_view name = parts[0];
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    // What precedes the last dot is the group: "item1.EMAIL" gives group "item1" and name "EMAIL".
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        p.group = std::string(name.substr(0, dot));
        name.remove_prefix(dot + 1);
    }
    bool nameOk = !name.empty();
    for (const char c : name) nameOk = nameOk && IsNameChar(c);
    if (!nameOk) {
        error = "line " + std::to_string(l.line) + ": \"" + std::string(parts[0]) +
                "\" is not the name of a property";
        return false;
    }
    // In capitals, so that later comparisons such as the one with "VERSION" can be exact.
    p.name = VcardUpcased(name);
    p.line = l.line;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (IsBlank(part)) continue;
        const std::size_t eq = FindUnquoted(part, '=');
        if (eq == std::string_view::npos) {
            p.parameters.push_back(BareParameter(part));
            continue;
        }
        // The name is in capitals because VcardParameterValue and VcardHasType compare it exactly.
        VcardParameter param{VcardUpcased(part.substr(0, eq)), {}};
        for (const std::string_view v : SplitUnquoted(part.substr(eq + 1), ',')) {
            std::string u = Unquoted(v);
            // 4.0 writes a list of types in one quoted value: TYPE="cell,voice".
            for (std::size_t c; param.name == "TYPE" && (c = u.find(',')) != std::string::npos;) {
                // For "cell,voice" this pushes "cell" and leaves "voice" in u, which the push
                // after the loop adds. The first split kept the pair together because its comma
                // was quoted.
                param.values.push_back(u.substr(0, c));
                u.erase(0, c + 1);
            }
            param.values.push_back(std::move(u));
        }
        p.parameters.push_back(std::move(param));
    }

    std::string_view value = std::string_view(l.text).substr(colon + 1);
    const std::string encoding = VcardUpcased(VcardParameterValue(p, "ENCODING"));
    // "B" is the spelling of 3.0 and "BASE64" that of 2.1.
    pending.binary = encoding == "B" || encoding == "BASE64";
    // Quoted-printable is undone before the charset is applied, because the charset describes the
    // decoded bytes: with ISO-8859-1, "=E9" becomes the byte E9h here and an e with acute accent
    // in FinishValue.
    pending.bytes =
        encoding == "QUOTED-PRINTABLE" ? DecodeQuotedPrintable(value) : std::string(value);
    const std::string charset = VcardParameterValue(p, "CHARSET");
    pending.charsetGiven = !charset.empty();
    pending.charset = CharsetNamed(charset);
    // A binary value is not converted, so an unknown charset does not matter there.
    if (pending.charset == Charset::Unknown && !pending.binary) {
        error = "line " + std::to_string(l.line) + ": the charset " + charset +
                " is not read (UTF-8, ISO-8859-1, ISO-8859-15 and Windows-1252 are)";
        return false;
    }
    return true;
}

// The value of p in UTF-8 once the card's version is known: an 8-bit value of
// a 2.1 card without a charset is read as Windows-1252, as its writers meant it.
bool FinishValue(VcardProperty& p, PendingValue& pending, const std::string& version,
                 std::string& error) {
    if (pending.binary || pending.charset == Charset::Utf8) {
        if (!ValidUtf8(pending.bytes)) {
            // A stated charset or a version other than 2.1 leaves no room for a guess, so bad
            // bytes are an error that ends the parse.
            if (pending.charsetGiven || version != "2.1") {
                error = "line " + std::to_string(p.line) + ": the value of " + p.name +
                        " is not valid UTF-8";
                return false;
            }
            // Reached only after the bytes failed as UTF-8, so a 2.1 card that does hold UTF-8
            // without saying so is read correctly.
            pending.bytes = EightBitToUtf8(pending.bytes, Charset::Windows1252);
        }
        p.value = std::move(pending.bytes);
        return true;
    }
    // Only the three 8-bit charsets get here: ParseLine has refused Unknown for values that are
    // not binary.
    p.value = EightBitToUtf8(pending.bytes, pending.charset);
    return true;
}

} // namespace

// Walks the logical lines as a small state machine: outside a card, inside one, or inside a nested
// one. At the first error it returns false, and cards then still holds those completed before it.
bool ParseVcards(std::string_view text, std::vector<Vcard>& cards, std::string& error) {
    cards.clear();
    // Drops a UTF-8 byte order mark, which would otherwise hide the first BEGIN.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::vector<LogicalLine> lines = Unfold(text);
    bool inCard = false;
    int nested = 0; // depth of cards inside a 2.1 AGENT
    Vcard card;
    std::vector<PendingValue> pending;
    for (const LogicalLine& l : lines) {
        if (IsBlank(l.text)) continue;
        const std::size_t colon = FindUnquoted(l.text, ':');
        std::string_view head, value;
        if (colon != std::string::npos) {
            head = std::string_view(l.text).substr(0, colon);
            value = std::string_view(l.text).substr(colon + 1);
            // Trailing blanks are trimmed for BEGIN, END and VERSION only; ParseLine takes other
            // values from the line itself, with their blanks.
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.remove_suffix(1);
        }
        const bool begin = SameWord(head, "BEGIN") && SameWord(value, "VCARD");
        const bool end = SameWord(head, "END") && SameWord(value, "VCARD");
        if (!inCard) {
            if (!begin) {
                error = "line " + std::to_string(l.line) + ": text outside a card (BEGIN:VCARD)";
                return false;
            }
            inCard = true;
            card = Vcard{};
            card.line = l.line;
            pending.clear();
            continue;
        }
        // A BEGIN inside a card opens a nested one. Its lines are skipped up to the matching END,
        // so its properties do not mix with those of the outer card.
        if (begin) {
            ++nested;
            continue;
        }
        if (nested > 0) {
            if (end) --nested;
            continue;
        }
        if (end) {
            // A card that names no version is treated as 3.0, which also means its values must be
            // valid in their charset.
            if (card.version.empty()) card.version = "3.0";
            if (card.version != "2.1" && card.version != "3.0" && card.version != "4.0") {
                error = "line " + std::to_string(card.line) + ": a card of version " +
                        card.version + " (2.1, 3.0 and 4.0 are read)";
                return false;
            }
            // Done at END because VERSION may come after other properties. The two vectors run in
            // step: pending[i] belongs to properties[i].
            for (std::size_t i = 0; i < card.properties.size(); ++i)
                if (!FinishValue(card.properties[i], pending[i], card.version, error)) return false;
            // The moved-from card is not read again before the next BEGIN replaces it.
            cards.push_back(std::move(card));
            inCard = false;
            continue;
        }
        VcardProperty p;
        PendingValue v;
        if (!ParseLine(l, p, v, error)) return false;
        // The version is held in the card and not among its properties, so it gets no pending
        // value either. If it is repeated, the last one counts.
        if (p.name == "VERSION") {
            card.version = std::string(value);
            continue;
        }
        card.properties.push_back(std::move(p));
        pending.push_back(std::move(v));
    }
    // The text ended inside a card; the message names the line of its BEGIN, as the end says
    // little about where the fault lies.
    if (inCard) {
        error = "line " + std::to_string(card.line) + ": a card without its END:VCARD";
        return false;
    }
    if (cards.empty()) {
        error = "the file holds no cards (BEGIN:VCARD)";
        return false;
    }
    return true;
}

// ASCII letters only, like Upper, so the length in bytes does not change.
std::string VcardUpcased(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Upper(c);
    return out;
}

// Looks through all TYPE parameters, since types may come as one list, as repeated parameters or
// as bare words. The type is compared without regard to case.
bool VcardHasType(const VcardProperty& p, std::string_view type) {
    for (const VcardParameter& param : p.parameters) {
        if (param.name != "TYPE") continue;
        for (const std::string& v : param.values)
            if (SameWord(v, type)) return true;
    }
    return false;
}

// Joins the values of all parameters of that name with commas: TYPE=cell;TYPE=voice gives
// "cell,voice". The name must be in capitals, as stored; an absent parameter gives an empty
// string.
std::string VcardParameterValue(const VcardProperty& p, std::string_view name) {
    std::string out;
    for (const VcardParameter& param : p.parameters) {
        if (param.name != name) continue;
        for (const std::string& v : param.values) {
            if (!out.empty()) out += ',';
            out += v;
        }
    }
    return out;
}

namespace {

// Splits at the separator where it is not escaped (never at -1), undoing the
// escapes of each part.
std::vector<std::string> SplitEscaped(std::string_view value, int separator) {
    // Begins with one empty part, so an empty value still yields a part and VcardText may call
    // front().
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash at the very end has nothing to escape and is kept as a plain character. One
        // before an unlisted character is kept together with it.
        if (c == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            if (n == 'n' || n == 'N')
                parts.back() += '\n';
            else if (n == ',' || n == ';' || n == '\\')
                parts.back() += n;
            else
                parts.back() += std::string{'\\', n};
        } else if (static_cast<unsigned char>(c) == separator) {
            // An escaped separator was consumed above, so only a bare one starts a new part.
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

} // namespace

// No unsigned byte equals -1, so nothing splits and the single part is the whole text with its
// escapes undone.
std::string VcardText(std::string_view value) {
    return SplitEscaped(value, -1).front();
}

// Empty components keep their places: "a;b;;" gives four parts, the last two empty, and "a\;b;c"
// gives "a;b" and "c".
std::vector<std::string> VcardComponents(std::string_view value) {
    return SplitEscaped(value, ';');
}

// The reverse of VcardText, except that carriage returns are dropped, so CR LF becomes a single
// \n. Components have to be escaped one by one before they are joined, or their semicolons would
// be escaped too.
std::string VcardEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// Writes head, a colon and value as one folded line ended by CR LF. Nothing is escaped here, so a
// raw line break in value would end the line early.
void AppendVcardLine(std::string& out, std::string_view head, std::string_view value) {
    const std::string line = std::string(head) + ":" + std::string(value);
    constexpr std::size_t kLineOctets = 75;
    std::size_t room = kLineOctets, used = 0;
    for (std::size_t i = 0; i < line.size();) {
        // The whole UTF-8 sequence starting at i goes on one line.
        std::size_t n = 1;
        while (i + n < line.size() && (static_cast<uint8_t>(line[i + n]) & 0xC0) == 0x80) ++n;
        // Breaks before a sequence that would not fit: with 74 octets used, a two-byte character
        // moves to the next line.
        if (used + n > room) {
            out += "\r\n ";
            // The blank that marks the continuation takes one of the 75 octets. A line of 100
            // ASCII characters is written as 75, then the blank and the other 25.
            room = kLineOctets - 1;
            used = 0;
        }
        out.append(line, i, n);
        used += n;
        i += n;
    }
    out += "\r\n";
}

} // namespace rx
