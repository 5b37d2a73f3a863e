// Finding a record by a text in one field: the search state that F8 in the
// record form continues, the find-next scan through the record cache, and the
// capitals that every comparison of names and values uses.
#pragma once

#include <cstdint>
#include <span>

#include "common/types.h"

namespace rx {

// TRUE while a search is in progress: F8 in the record form finds the next match.
extern bool SearchActive;
// The text searched for, in capitals, and the number (1..n) of the field searched.
extern PString<40> SearchText;
extern uint16_t SearchField;
// SearchField for a search of every field of each record.
inline constexpr uint16_t kEveryField = 0;
// The field (1..n) in which the last FindNext found the text; 0 when it found none.
extern uint16_t SearchMatchField;

// Looks for text in field `field` (every field for kEveryField) of the records
// from CurrentRecord to the last, ignoring the case of letters. found:
// CurrentRecord is then that record; otherwise CurrentRecord is one before
// where the search began.
void FindNext(uint16_t capacity, const PString<40>& text, uint16_t field, bool& found);

// Every small letter becomes its capital: a to z, and the accented small
// letters that code page 437 has a capital for (CapitalOf); all other bytes
// stay as they are. Applied to field names, list names, search texts, sort
// keys and selection values.
void UpcaseText(std::span<uint8_t> s);
template <std::size_t Capacity> void UpcaseText(PString<Capacity>& s) {
    UpcaseText(std::span<uint8_t>(s.ch.data(), s.len));
}

} // namespace rx
