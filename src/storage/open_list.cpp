// The open list's file control block.
#include "storage/open_list.h"

namespace rx {

Fcb ListFcb;

} // namespace rx
