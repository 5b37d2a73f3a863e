// The table of the list: F9 in the record form shows the records as rows, one
// record a row under a heading of field names, to look over and jump to one.
#pragma once

#include <cstdint>
#include <span>

namespace rx {

// How the table was left.
enum class TableChoice : uint8_t {
    Chosen, // Enter on a record: the form shows it
    Back,   // Esc: the form shows the record it showed before
};

// Shows the open list as a table with record `shown` highlighted. marked[k]
// is true for a record marked for deletion (shown with a mark; Enter refuses
// it). Records are read one at a time through the record cache, so the values
// are the ones stored since the list was opened. The screen image is restored
// as it was before. chosen: the highlighted record when Enter was pressed.
// CurrentRecord is left as it was.
TableChoice ShowRecordTable(uint16_t shown, std::span<const bool> marked, uint16_t& chosen);

} // namespace rx
