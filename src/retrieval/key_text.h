// The text of a sort key or a selection value: the word of a field that it
// uses, and its reading as a single-precision number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/types.h"
#include "storage/far_pool.h"

namespace rx {

// Texts this long or longer are never read as numbers.
inline constexpr std::size_t kNumberTextLimit = 38;

// Reduces s to the word that selector names: 0 leaves s whole, j >= 1 keeps
// its j-th word from the left, j < 0 its |j|-th word from the right (the
// fallbacks of KeepNthWord and KeepNthWordFromEnd apply).
template <std::size_t N> void SelectWord(PString<N>& s, int selector) {
    if (selector >= 1)
        KeepNthWord(s, selector);
    else if (selector < 0)
        KeepNthWordFromEnd(s, -selector);
}

// Reads text as a single-precision number: blanks around it are ignored; then
// an optional sign, digits with at most one decimal point, and an optional
// exponent E or e with an optional sign and digits whose value lies from -37
// to 36. True, with value set, when the whole text has that form, is shorter
// than kNumberTextLimit and its value is within the range of the type (a value
// too small for it reads as 0). Empty and all-blank texts are not numbers.
bool ReadNumber(std::string_view text, float& value);

} // namespace rx
