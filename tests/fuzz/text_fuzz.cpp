// Fuzz target: catalogue row decoding, help pages and record parsing on
// arbitrary bytes (libFuzzer).
#include <cstdint>
#include <cstring>
#include <vector>

#include "config/help.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/record_transfer.h"

using namespace rx;

// Sends the input, by its first byte, to the row decoder, the help page or ParseRecord, without
// checking what they return. The field lists are set up once per process, so LoadBuf carries its
// entries from one input to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        HeadlessReset();
        InitialiseFieldList(LoadBuf, kValueCapacity);
        InitialiseFieldList(NameMap, kNameCapacity);
        return true;
    }();
    (void)init;
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    data++;
    size--;
    // A mode 0 input with fewer than four bytes left has no rectangle and goes to record parsing
    // instead.
    if (mode == 0 && size >= 4) {
        // One block: rectangles then rows.
        Rect t{static_cast<int8_t>(data[0]), static_cast<int8_t>(data[1]),
               static_cast<int8_t>(data[2]), static_cast<int8_t>(data[3])};
        TextCursor ptr{data + 4, data + size};
        // The bounds are signed bytes; when r1 is above r2 no row is decoded.
        for (int row = t.r1; row <= t.r2; ++row)
            if (!DecodeTextLine(row, t.c1, t.c2, ptr)) break;
    } else if (mode == 1) {
        // A help page with a few keys.
        std::vector<uint8_t> topic(data, data + size);
        if (topic.size() < 8) topic.resize(8, 0);
        HeadlessReset();
        HeadlessPushScan(Scan::PgDn);
        HeadlessPushScan(Scan::Down);
        HeadlessPushScan(Scan::PgUp);
        HeadlessPushKey(Char::Esc);
        uint16_t key = 0, ext = 0;
        ShowTextPage(topic.data(), topic.size(), Scan::F1, key, ext,
                     size % 2 == 0 ? PageKeys::PageOnly : PageKeys::All);
    } else {
        std::array<uint8_t, 512> block{};
        std::memcpy(block.data(), data, size < 512 ? size : 512);
        // An odd size fills the entries LoadBuf already has, so it reads no more fields than the
        // last even-sized parse left there.
        ParseRecord(block, LoadBuf, size % 2 ? ValueLayout : NameLayout, size % 2 ? 40 : 8);
    }
    return 0;
}
