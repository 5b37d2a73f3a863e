// Finding a record by a text in one field: the search state that F8 in the
// record form continues, the find-next scan through the record cache, and the
// capitals of a to z that every comparison of names and values uses.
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

// Looks for text in field `field` of the records from CurrentRecord to the
// last, ignoring the case of a to z. found: CurrentRecord is then that record;
// otherwise CurrentRecord is one before where the search began.
void FindNext(uint16_t capacity, const PString<40>& text, uint16_t field, bool& found);

// Every character from 'a' to 'z' becomes its capital; all others, codes 128
// to 255 included, stay as they are. Applied to field names, list names,
// search texts, sort keys and selection values.
void UpcaseText(std::span<uint8_t> s);
template <std::size_t Capacity> void UpcaseText(PString<Capacity>& s) {
    UpcaseText(std::span<uint8_t>(s.ch.data(), s.len));
}

} // namespace rx
