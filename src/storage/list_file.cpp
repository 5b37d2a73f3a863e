// The in-memory header of the open list and its file's control block.
#include "storage/list_file.h"

namespace rx {

ListHeaderBytes ListHeader;
Fcb ListFcb;

} // namespace rx
