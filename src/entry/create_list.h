// Creating a list and adding records to it: main-menu choices 1 and 2, and the
// data-entry step they share.
#pragma once

#include "common/types.h"

namespace rx {

void CreateList(Status& status);
void AddRecords(Status& status);
void EnterNewRecords(Status& status);

} // namespace rx
