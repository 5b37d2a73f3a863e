// The master listing: every record of one list, field by field, with a heading
// on every 66-line page. The first choice of the print menu.
#pragma once

#include "common/types.h"

namespace rx {

// status: Cancelled when the user gave up in the list-name dialogue (nothing
// printed); otherwise the listing was printed to its end.
void PrintMasterListing(Status& status);

} // namespace rx
