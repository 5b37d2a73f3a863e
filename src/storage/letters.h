// The letters of code page 437 beyond A to Z: the capital of each small letter
// that has one, and the order of texts that puts every accented letter beside
// its base letter.
#pragma once

#include <cstdint>
#include <string_view>

namespace rx {

// The capital of c: a to z, and the small letters of code page 437 that have a
// capital in it (é É, ü Ü, ñ Ñ, ä Ä, ö Ö, å Å, æ Æ, ç Ç). Every other byte is
// its own capital.
uint8_t CapitalOf(uint8_t c);

// The order of texts in capitals. Each accented letter counts first as its
// base letter (É, è and ê as E; ß as SS; Æ and æ as AE); texts equal in those
// letters are then ordered by their codes, so É comes just after E and before
// F. Every other byte counts as its code, so ½, £ and the line characters come
// after the letters. For texts without accented letters this is the order of
// codes.
//
// TextOrder: negative, 0 or positive as a comes before, is, or comes after b;
// a text that begins the other comes first; 0 only for the same bytes.
int TextOrder(std::string_view a, std::string_view b);

// The same order over the first letters the two texts have in common (the
// shorter one's length, counted in base letters): 0 when the shorter begins
// the longer, accents included; otherwise the sign of the first difference.
int PrefixOrder(std::string_view a, std::string_view b);

} // namespace rx
