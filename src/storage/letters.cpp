// Capitals and the order of texts for the letters of code page 437.
#include "storage/letters.h"

#include <array>
#include <cstddef>

namespace rx {

namespace {

// A letter beyond A to Z: its capital (itself when code page 437 has none) and
// the one or two base letters it is sorted with.
struct Letter {
    uint8_t code, capital;
    char base1, base2;
};

constexpr Letter kLetters[] = {
    {0x80, 0x80, 'C', 0},   // Ç
    {0x81, 0x9A, 'U', 0},   // ü
    {0x82, 0x90, 'E', 0},   // é
    {0x83, 0x83, 'A', 0},   // â
    {0x84, 0x8E, 'A', 0},   // ä
    {0x85, 0x85, 'A', 0},   // à
    {0x86, 0x8F, 'A', 0},   // å
    {0x87, 0x80, 'C', 0},   // ç
    {0x88, 0x88, 'E', 0},   // ê
    {0x89, 0x89, 'E', 0},   // ë
    {0x8A, 0x8A, 'E', 0},   // è
    {0x8B, 0x8B, 'I', 0},   // ï
    {0x8C, 0x8C, 'I', 0},   // î
    {0x8D, 0x8D, 'I', 0},   // ì
    {0x8E, 0x8E, 'A', 0},   // Ä
    {0x8F, 0x8F, 'A', 0},   // Å
    {0x90, 0x90, 'E', 0},   // É
    {0x91, 0x92, 'A', 'E'}, // æ
    {0x92, 0x92, 'A', 'E'}, // Æ
    {0x93, 0x93, 'O', 0},   // ô
    {0x94, 0x99, 'O', 0},   // ö
    {0x95, 0x95, 'O', 0},   // ò
    {0x96, 0x96, 'U', 0},   // û
    {0x97, 0x97, 'U', 0},   // ù
    {0x98, 0x98, 'Y', 0},   // ÿ
    {0x99, 0x99, 'O', 0},   // Ö
    {0x9A, 0x9A, 'U', 0},   // Ü
    {0xA0, 0xA0, 'A', 0},   // á
    {0xA1, 0xA1, 'I', 0},   // í
    {0xA2, 0xA2, 'O', 0},   // ó
    {0xA3, 0xA3, 'U', 0},   // ú
    {0xA4, 0xA5, 'N', 0},   // ñ
    {0xA5, 0xA5, 'N', 0},   // Ñ
    {0xE1, 0xE1, 'S', 'S'}, // ß
};

struct Tables {
    std::array<uint8_t, 256> capital{};
    // The base letters of each byte: base1 is the byte itself for every byte
    // that is not a letter of kLetters; base2 is 0 unless it counts as two.
    std::array<uint8_t, 256> base1{}, base2{};
};

constexpr Tables MakeTables() {
    Tables t;
    for (unsigned c = 0; c < 256; ++c) {
        t.capital[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
        t.base1[c] = static_cast<uint8_t>(c);
    }
    for (const Letter& l : kLetters) {
        t.capital[l.code] = l.capital;
        t.base1[l.code] = static_cast<uint8_t>(l.base1);
        t.base2[l.code] = static_cast<uint8_t>(l.base2);
    }
    return t;
}

constexpr Tables kTables = MakeTables();

// A text read as its base letters, each paired with the code of the byte it
// comes from (an expanded letter gives two pairs with the same code).
class Units {
  public:
    explicit Units(std::string_view s) : s_(s) {}
    bool done() const { return at_ >= s_.size(); }
    // The base letter and the code of the next unit.
    uint8_t base() const {
        const auto c = static_cast<uint8_t>(s_[at_]);
        return second_ ? kTables.base2[c] : kTables.base1[c];
    }
    uint8_t code() const { return static_cast<uint8_t>(s_[at_]); }
    void next() {
        if (!second_ && kTables.base2[code()] != 0) {
            second_ = true;
            return;
        }
        second_ = false;
        ++at_;
    }

  private:
    std::string_view s_;
    std::size_t at_ = 0;
    bool second_ = false;
};

// The sign of the first difference in base letters, then in codes, over the
// units the two texts have in common; whether one text ran out first.
struct Comparison {
    int order = 0;
    bool aShorter = false, bShorter = false;
};

Comparison CompareUnits(std::string_view a, std::string_view b) {
    Comparison result;
    int byCode = 0;
    Units x(a), y(b);
    for (; !x.done() && !y.done(); x.next(), y.next()) {
        if (x.base() != y.base()) {
            result.order = x.base() < y.base() ? -1 : 1;
            return result;
        }
        if (byCode == 0 && x.code() != y.code()) byCode = x.code() < y.code() ? -1 : 1;
    }
    result.order = byCode;
    result.aShorter = x.done() && !y.done();
    result.bShorter = y.done() && !x.done();
    return result;
}

} // namespace

uint8_t CapitalOf(uint8_t c) {
    return kTables.capital[c];
}

int TextOrder(std::string_view a, std::string_view b) {
    // A difference in base letters decides; with none over the shorter text,
    // the shorter comes first; of two texts of the same base letters, the
    // codes decide.
    const Comparison c = CompareUnits(a, b);
    if (c.aShorter) return -1;
    if (c.bShorter) return 1;
    return c.order;
}

int PrefixOrder(std::string_view a, std::string_view b) {
    return CompareUnits(a, b).order;
}

} // namespace rx
