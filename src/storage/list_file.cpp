// The in-memory header of the open list, its file's control block, the reset
// of the header and its dates.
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

void PutHeaderDate(int offset) {
    const DosDate d = GetDate();
    const int parts[3] = {d.month, d.day, d.year % 100};
    for (int i = 0; i < 3; ++i) {
        ListHeader.b[offset + 3 * i] = static_cast<uint8_t>('0' + parts[i] / 10 % 10);
        ListHeader.b[offset + 3 * i + 1] = static_cast<uint8_t>('0' + parts[i] % 10);
        if (i < 2) ListHeader.b[offset + 3 * i + 2] = '-';
    }
}

} // namespace rx
