// Creating a list and adding records to it.
#include "entry/create_list.h"

#include "storage/list_file.h"

namespace rx {

void InitListHeader() {
    ListHeader.b.fill(0);
    for (int i = HeaderOffset::ListName; i < HeaderOffset::Blanks1 + 32; ++i) ListHeader.b[i] = ' ';
    for (int i = HeaderOffset::Blanks2; i < HeaderOffset::Blanks2 + 8; ++i) ListHeader.b[i] = ' ';
    ListHeader.RecordCount() = 0;
    ListHeader.b[HeaderOffset::LastInUse] = 1;
    ListHeader.b[HeaderOffset::One] = 1;
}

} // namespace rx
