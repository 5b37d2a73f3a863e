// The in-memory header of the open list, its file's control block and the
// reset of the header.
#include "storage/list_file.h"

namespace rx {

ListHeaderBytes ListHeader;
Fcb ListFcb;

void InitListHeader() {
    ListHeader.b.fill(0);
    for (int i = HeaderOffset::ListName; i < HeaderOffset::Blanks1 + 32; ++i) ListHeader.b[i] = ' ';
    for (int i = HeaderOffset::Blanks2; i < HeaderOffset::Blanks2 + 8; ++i) ListHeader.b[i] = ' ';
    ListHeader.RecordCount() = 0;
    ListHeader.b[HeaderOffset::LastInUse] = 1;
    ListHeader.b[HeaderOffset::One] = 1;
}

} // namespace rx
