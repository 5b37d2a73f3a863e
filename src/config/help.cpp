// ShowHelp, ShowOpeningHelp, ShowHelpTopic and ShowTextPage.
#include "config/help.h"

#include <array>

#include "config/settings.h"
#include "platform/console.h"
#include "platform/fcb.h"
#include "platform/keys.h"
#include "screen/area_save.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/page_scroll.h"
#include "screen/screen_image.h"
#include "storage/record_cache.h"

namespace rx {

uint8_t HelpContext = 0;

namespace {

constexpr Rect kHelpLimit{0, 0, 22, 79};

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Block 104 says that the help file's offsets or a topic's size are wrong.
void ShowDamaged() {
    uint16_t key = 0, ext = 0;
    ShowMessageWait(104, key, ext, AllBytes());
}

} // namespace

void ShowHelp() {
    AreaSave area;
    area.B = {0, 0, 24, 79};
    OpenSaveArea(area);
    SaveArea(area);
    ClearScreen();
    ShowCatalogueText(55);
    HideCursor();
    RefreshScreen();
    ShowHelpTopic(kHelpLimit, Scan::F1, HelpContext, PageKeys::All);
    RestoreArea(area);
    FreeSaveArea(area);
    RefreshScreen();
}

void ShowOpeningHelp() {
    ClearScreen();
    ShowCatalogueText(99);
    HideCursor();
    ShowHelpTopic(kHelpLimit, Scan::F1, HelpTopic::Opening, PageKeys::PageOnly);
}

void ShowHelpTopic(const Rect& limit, uint16_t exitKey, uint8_t topic, PageKeys keys) {
    Fcb fcb;
    FileStatus status;
    if (!OpenProgramFile(fcb, "HLP")) return;

    std::array<uint8_t, kDataHeaderSize> header{};
    fcb.setRandomRecord(0);
    fcb.setRecordSize(kDataHeaderSize);
    BlockRead(fcb, header.data(), 1);

    // Nothing in the file is trusted: the topic must lie inside the file, hold
    // its rectangles and fit the transfer buffer and the table of line starts.
    const uint32_t fileSize = fcb.fileSize();
    bool sound = topic < kHelpTopics;
    uint32_t start = 0, end = 0;
    if (sound) {
        start = Word(header.data() + OffsetTableEntry(topic));
        end = Word(header.data() + OffsetTableEntry(topic + 1u));
        sound = end >= start + kBlockRowsAt && end - start <= kHelpMaxBytes &&
                kDataHeaderSize + end <= fileSize;
    }
    if (sound) {
        TransferBuffer.fill(0);
        fcb.setRecordSize(1);
        fcb.setRandomRecord(kDataHeaderSize + start);
        BlockRead(fcb, TransferBuffer.data(), static_cast<uint16_t>(end - start));
        Rect page = BlockClearRect(TransferBuffer.data()); // the page rectangle
        sound = !page.empty() && page.r2 - page.r1 + 1 <= kHelpMaxLines;
    }
    FcbClose(fcb, status);
    if (!sound) {
        ShowDamaged();
        return;
    }

    // The window is clipped to the limit given.
    uint8_t* w = TransferBuffer.data() + kBlockTextRectAt;
    Rect window = BlockTextRect(TransferBuffer.data()); // the window rectangle
    if (window.r1 < limit.r1) window.r1 = limit.r1;
    if (window.c1 < limit.c1) window.c1 = limit.c1;
    if (window.r2 > limit.r2) window.r2 = limit.r2;
    if (window.c2 > limit.c2) window.c2 = limit.c2;
    w[0] = static_cast<uint8_t>(window.r1);
    w[1] = static_cast<uint8_t>(window.c1);
    w[2] = static_cast<uint8_t>(window.r2);
    w[3] = static_cast<uint8_t>(window.c2);

    uint16_t key = 0, ext = 0;
    ShowTextPage(TransferBuffer.data(), end - start, exitKey, key, ext, keys);
}

void ShowTextPage(const uint8_t* topic, std::size_t size, uint16_t exitKey, uint16_t& key,
                  uint16_t& ext, PageKeys keys) {
    if (size < kBlockRowsAt) return;
    // A topic begins with its two rectangles, laid out as a block's are.
    Rect page = BlockClearRect(topic);
    const Rect window = BlockTextRect(topic);
    const uint8_t* const end = topic + size;
    std::array<const uint8_t*, kHelpMaxLines> lineStart{};
    const uint8_t* position = topic + kBlockRowsAt;
    lineStart[0] = position;

    do {
        for (int r = window.r1; r <= window.r2; ++r) {
            const int i = r - page.r1 + 1;
            if (i < 1 || i > kHelpMaxLines) break;
            if (lineStart[i - 1] == nullptr) lineStart[i - 1] = position;
            TextCursor cursor{position, end};
            DecodeTextLine(r, window.c1, window.c2, cursor);
            position = cursor.p;
        }
        if (keys == PageKeys::PageOnly && page.r1 == 0) ShowCatalogueText(96);
        RefreshScreen();
        if (keys == PageKeys::PageOnly)
            ReadKeyFlushed(key, ext);
        else
            GetKey(key, ext);
        if (ext == 0 && key != Char::Esc) Bell();
        ScrollPage(page, window, ext, keys);

        // Back to the start of the line now at the top of the window. A page
        // step always keeps one line of the previous page, so that line has
        // been drawn; should it not have been, walk on from the last one known.
        int top = window.r1 - page.r1;
        if (top < 0 || top >= kHelpMaxLines) top = 0;
        int known = top;
        while (known > 0 && lineStart[known] == nullptr) --known;
        TextCursor cursor{lineStart[known], end};
        for (int i = known; i < top; ++i) {
            SkipTextLine(window.c1, window.c2, cursor);
            lineStart[i + 1] = cursor.p;
        }
        position = cursor.p;
    } while (ext != exitKey && key != Char::Esc && !HangUpCame()); // a hang-up: back to the work
}

} // namespace rx
