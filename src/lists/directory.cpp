// ChooseFromDirectory: reading the names of the lists on a drive into a sorted
// list, and showing them for picking or viewing.
#include "lists/directory.h"

#include <algorithm>
#include <vector>

#include "common/colour_roles.h"
#include "platform/console.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/keys.h"
#include "screen/area_save.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/critical_dialogue.h"
#include "screen/screen_image.h"
#include "screen/selection_bar.h"

namespace rx {

namespace {

constexpr int kNameColumns = 8;

using FileName = PString<kNameColumns>;

// The names in ascending order, as a singly linked list between two sentinels:
// the first holds 01h 01h and the last FFh FFh, so every file name sorts
// between them. Nodes are linked by index into the vector.
struct DirectoryNode {
    FileName name;
    std::size_t next = 0;
};

constexpr std::size_t kFirstSentinel = 0;
constexpr std::size_t kLastSentinel = 1;

struct NameList {
    std::vector<DirectoryNode> nodes;
    int count = 0;

    NameList() {
        nodes.resize(2);
        nodes[kFirstSentinel].name.assign("\x01\x01");
        nodes[kFirstSentinel].next = kLastSentinel;
        nodes[kLastSentinel].name.assign("\xFF\xFF");
    }
};

bool NameLess(const FileName& a, const FileName& b) {
    return std::lexicographical_compare(a.ch.begin(), a.ch.begin() + a.len, b.ch.begin(),
                                        b.ch.begin() + b.len);
}

// Walks from the first sentinel while the next name is less than the new one
// and links it in there, so a name equal to one already listed goes before it.
// The walk never passes the last sentinel, whatever bytes a name holds.
void InsertName(NameList& list, const FileName& name) {
    std::size_t at = kFirstSentinel;
    while (list.nodes[at].next != kLastSentinel &&
           NameLess(list.nodes[list.nodes[at].next].name, name))
        at = list.nodes[at].next;
    list.nodes.push_back({name, list.nodes[at].next});
    list.nodes[at].next = list.nodes.size() - 1;
    ++list.count;
}

// Every file "????????" with the extension on drive. False when the search
// ended with a critical error that the user gave up.
bool ReadNames(char drive, std::string_view extension, NameList& list) {
    Fcb fcb;
    MakeFcb(fcb, drive, "????????", extension);
    SearchEntry entry{};
    FileStatus status;
    FcbSearchFirst(fcb, entry, status);
    // The page's line count is a word; a drive holding more files than that
    // shows the first ones found.
    while (status == FileStatus::Ok && list.count < 0xFFFF) {
        FileName name;
        name.assign(
            std::string_view(reinterpret_cast<const char*>(entry.data() + 1), kNameColumns));
        InsertName(list, name);
        FcbSearchNext(fcb, entry, status);
    }
    return status != FileStatus::CriticalError;
}

// The name area: one row of 8 cells per name, in sorted order, attribute 1.
void FillNameArea(const NameList& list, AreaSave& page) {
    page.mode = kPageMode;
    page.rows = static_cast<uint16_t>(list.count);
    page.columns = kNameColumns;
    page.buffer.assign(static_cast<std::size_t>(page.rows + 1) * (page.columns + 1) * 2, 0);
    int row = 0;
    for (std::size_t i = list.nodes[kFirstSentinel].next; i != kLastSentinel;
         i = list.nodes[i].next, ++row) {
        const FileName& name = list.nodes[i].name;
        for (int c = 0; c < kNameColumns; ++c) {
            uint8_t* cell = SaveAreaCell(page, row, c);
            cell[0] = c < name.len ? name.ch[static_cast<std::size_t>(c)] : ' ';
            cell[1] = kRoleNormal;
        }
    }
}

void Include(Rect& area, const Rect& r) {
    if (r.empty()) return;
    if (area.empty()) {
        area = r;
        return;
    }
    area.r1 = std::min(area.r1, r.r1);
    area.c1 = std::min(area.c1, r.c1);
    area.r2 = std::max(area.r2, r.r2);
    area.c2 = std::max(area.c2, r.c2);
}

// The screen under the block: its rectangles, and the cells the directory
// writes itself (the drive letter and the window), so that the restore takes
// them all away even where the block does not cover them.
Rect AreaUnderBlock(uint8_t block, const Rect& box, int driveRow, int driveColumn) {
    const uint8_t* p = CatalogueBlock(block);
    Rect area;
    Include(area, BlockClearRect(p));
    Include(area, BlockTextRect(p));
    Include(area, {box.r1, box.c1, box.r2, static_cast<int8_t>(box.c1 + kNameColumns - 1)});
    Include(area, {static_cast<int8_t>(driveRow), static_cast<int8_t>(driveColumn),
                   static_cast<int8_t>(driveRow), static_cast<int8_t>(driveColumn)});
    area.r1 = std::max<int8_t>(area.r1, 0);
    area.c1 = std::max<int8_t>(area.c1, 0);
    area.r2 = std::min<int8_t>(area.r2, kScreenRows - 1);
    area.c2 = std::min<int8_t>(area.c2, kScreenColumns - 1);
    return area;
}

} // namespace

void ChooseFromDirectory(const DirectoryChoice& choice, Status& status) {
    const uint8_t block = choice.block;
    const Rect& box = choice.box;
    const std::string_view extension = choice.extension;
    const char drive = choice.drive;
    const DirectoryUse use = choice.use;
    const int echoRow = choice.echoRow;
    const int echoColumn = choice.echoColumn;
    const bool pickMode = use == DirectoryUse::Pick;
    CritErrorStyle = pickMode ? CritErrorLayout::PickMode : CritErrorLayout::Stored;
    const int driveRow = pickMode ? 2 : 4;
    const int driveColumn = pickMode ? 71 : 66;

    AreaSave under;
    under.B = AreaUnderBlock(block, box, driveRow, driveColumn);
    OpenSaveArea(under);
    SaveArea(under);
    ShowCatalogueText(block);
    HideCursor();
    if (drive != ' ') ImageCell(driveRow, driveColumn)[0] = static_cast<uint8_t>(drive);
    RefreshScreen();

    uint16_t key = 0, ext = 0;
    NameList list;
    const bool read = ReadNames(drive, extension, list);
    if (read) {
        AreaSave page;
        FillNameArea(list, page);
        list = NameList{}; // the nodes are released once the names are in the area
        const int last = std::min<int>(box.r1 + page.rows - 1, box.r2);
        page.B = {box.r1, box.c1, static_cast<int8_t>(last),
                  static_cast<int8_t>(box.c1 + kNameColumns - 1)};
        if (!page.B.empty()) {
            BlankArea(page.B.r1, page.B.c1, page.B.r2, page.B.c2);
            PaintArea(page.B.r1, page.B.c1, page.B.r2, page.B.c2, kRoleNormal);
        }
        ByteSet endKeys;
        for (uint16_t k : {Scan::F2, Scan::F10, Scan::Up, Scan::Down}) endKeys.set(k);
        if (pickMode) {
            if (page.rows > 0)
                PickFromScrollList(echoRow, echoColumn, page, key, ext);
            else
                ShowMessageWait(102, key, ext, endKeys);
        } else {
            if (page.rows > 0)
                ViewPageLines(page, Scan::F2, key, ext);
            else
                ShowMessageWait(101, key, ext, endKeys);
        }
        FreeSaveArea(page);
    }

    RestoreArea(under);
    FreeSaveArea(under);
    CritErrorStyle = CritErrorLayout::ShiftedRight;
    status = !read || key == Char::Esc ? Status::Cancelled : Status::Done;
}

void ViewDirectory(uint8_t block, const Rect& box, std::string_view extension, char drive,
                   Status& status) {
    ChooseFromDirectory({.block = block, .box = box, .extension = extension, .drive = drive},
                        status);
}

} // namespace rx
