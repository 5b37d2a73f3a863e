// The sort's dialogue: the list, the keys, their directions and the word of
// each key's field; then the sort and the save of the list.
#pragma once

#include "common/types.h"

namespace rx {

// Maintenance choice 5. status: Cancelled when the user left the list-name
// form with Esc, Finished once the list is sorted and saved.
void SortDialogue(Status& status);

} // namespace rx
