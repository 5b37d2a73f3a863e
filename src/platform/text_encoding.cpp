// The conversions of text_encoding.h over iconv.
#include "platform/text_encoding.h"

#include <iconv.h>
#include <locale.h>

#include <array>
#include <cerrno>

#include "platform/cp437.h"

namespace rx {

namespace {

// An iconv descriptor, closed when it goes.
struct Converter {
    iconv_t cd;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// The spellings iconv would not choose: Hungarian writes ő and ű as ö and ü
// where a typewriter lacks them, and code page 437 has ö and ü.
struct Spelling {
    char32_t cp;
    uint8_t cp437;
};
constexpr Spelling kSpellings[] = {
    {U'\u0151', 0x94}, // ő as ö
    {U'\u0150', 0x99}, // Ő as Ö
    {U'\u0171', 0x81}, // ű as ü
    {U'\u0170', 0x9A}, // Ű as Ü
};

// The locale whose transliteration table iconv uses: C.UTF-8 has the table of
// Latin letters that the plain C locale lacks.
locale_t TransliterationLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

} // namespace

bool TextEncodingNamed(std::string_view name, TextEncoding& encoding) {
    std::string n(name);
    for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    if (n == "utf-8" || n == "utf8")
        encoding = TextEncoding::Utf8;
    else if (n == "windows-1252" || n == "cp1252")
        encoding = TextEncoding::Windows1252;
    else if (n == "iso-8859-1" || n == "latin1" || n == "latin-1")
        encoding = TextEncoding::Iso8859_1;
    else
        return false;
    return true;
}

bool ConvertToUtf8(std::string_view text, TextEncoding encoding, std::string& out,
                   std::size_t& offset) {
    offset = 0;
    if (encoding == TextEncoding::Utf8) {
        out.assign(text);
        return true;
    }
    Converter converter("UTF-8",
                        encoding == TextEncoding::Windows1252 ? "WINDOWS-1252" : "ISO-8859-1");
    if (!converter.ok()) return false;
    // A single-byte character takes at most three bytes of UTF-8.
    out.assign(text.size() * 3, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(converter.cd, &in, &inLeft, &to, &toLeft);
    if (done == static_cast<std::size_t>(-1)) {
        offset = text.size() - inLeft;
        return false;
    }
    out.resize(out.size() - toLeft);
    return true;
}

bool TransliterateToCp437(char32_t cp, std::string& out) {
    out.clear();
    for (const Spelling& s : kSpellings) {
        if (s.cp == cp) {
            out = std::string(1, static_cast<char>(s.cp437));
            return true;
        }
    }
    if (cp > 0xFFFF || cp == U'?') return false; // nothing beyond the letters of the BMP
    std::string utf8;
    AppendUtf8(utf8, cp);
    const locale_t locale = TransliterationLocale();
    const locale_t previous = locale != static_cast<locale_t>(0) ? uselocale(locale) : nullptr;
    bool ok = false;
    {
        Converter converter("IBM437//TRANSLIT", "UTF-8");
        if (converter.ok()) {
            std::array<char, 16> buffer{};
            char* in = utf8.data();
            std::size_t inLeft = utf8.size();
            char* to = buffer.data();
            std::size_t toLeft = buffer.size();
            ok = iconv(converter.cd, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1) &&
                 inLeft == 0;
            if (ok) out.assign(buffer.data(), buffer.size() - toLeft);
        }
    }
    if (previous != nullptr) uselocale(previous);
    // iconv writes ? for a character it has no spelling for.
    if (!ok || out.empty() || out.find('?') != std::string::npos) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace rx
