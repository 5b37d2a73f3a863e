// The in-memory header of the open list.
#include "storage/list_file.h"

namespace rx {

ListHeaderBytes ListHeader;

} // namespace rx
