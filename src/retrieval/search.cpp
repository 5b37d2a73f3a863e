// Search for a record by a text in one field.
#include "retrieval/search.h"

namespace rx {

bool SearchActive = false;

} // namespace rx
