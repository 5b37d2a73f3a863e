// Creating a list and adding records to it.
#pragma once

namespace rx {

// The in-memory ListHeader becomes a new, empty header.
void InitListHeader();

} // namespace rx
