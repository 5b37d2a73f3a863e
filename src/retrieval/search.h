// Search for a record by a text in one field.
#pragma once

namespace rx {

// TRUE while a search is in progress: F8 in the record form finds the next match.
extern bool SearchActive;

} // namespace rx
