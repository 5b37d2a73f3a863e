// ShowRecordTable: the records of the open list as rows, read one at a time
// through the record cache.
#include "entry/record_table.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/colour_roles.h"
#include "config/help.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/area_save.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_search.h"

namespace rx {

namespace {

// Block 236 frames the table: the heading of field names on row 2, the rows of
// records on rows 4 to 20, the keys on rows 22 and 23 and the status on row 24.
constexpr int kHeadingRow = 2;
constexpr int kFirstRow = 4;
constexpr int kRows = 17;
constexpr int kFirstColumn = 6; // the first field's column; the record number before it
constexpr int kGap = 2;         // blanks between two columns
constexpr int kWidest = 20;     // a column's width at the most
constexpr int kStatusRow = 24;
constexpr int kShownColumn = 9;  // "Record n" on the status row
constexpr int kCountColumn = 16; // "of m"
constexpr int kJumpColumn = 48;  // what was typed to jump
constexpr int kJumpWidth = 20;
constexpr uint8_t kCutMark = 0xAF;    // the last cell of a value cut to its column
constexpr uint8_t kDeletedMark = '*'; // beside the number of a record marked for deletion

struct Table {
    std::span<const bool> marked;
    int count = 0;                           // records of the list
    int fields = 0;                          // fields of the list
    std::array<int, kMaxFields + 1> width{}; // column width of field f (1-based)
    int firstField = 1;                      // the leftmost field shown
    int top = 1;                             // the record on the first row
    int current = 1;                         // the highlighted record
    PString<kJumpWidth> jump;                // what was typed, in capitals

    bool isMarked(int k) const {
        return k >= 0 && static_cast<std::size_t>(k) < marked.size() &&
               marked[static_cast<std::size_t>(k)];
    }
    // The last field whose column fits when firstField is the leftmost.
    int lastShown() const {
        int column = kFirstColumn;
        int last = firstField - 1;
        for (int f = firstField; f <= fields && column + width[static_cast<std::size_t>(f)] <= 80;
             ++f) {
            last = f;
            column += width[static_cast<std::size_t>(f)] + kGap;
        }
        return last;
    }
};

// Reads record k into KeyRec (set to the list's fields by the caller).
void ReadRow(int k) {
    CurrentRecord = static_cast<uint16_t>(k);
    ReadRecord(KeyRec);
}

// Each column as wide as its name or its widest value, up to kWidest.
void MeasureColumns(Table& t) {
    for (int f = 1; f <= t.fields; ++f)
        t.width[static_cast<std::size_t>(f)] =
            std::max<int>(1, static_cast<int>(NameMap.entry(f).value.view().size()));
    for (int k = 1; k <= t.count; ++k) {
        ReadRow(k);
        for (int f = 1; f <= t.fields; ++f) {
            int& w = t.width[static_cast<std::size_t>(f)];
            w = std::min(kWidest,
                         std::max<int>(w, static_cast<int>(KeyRec.entry(f).value.view().size())));
        }
    }
}

// n right-aligned in the three cells from column on.
void PutRecordNumber(int row, int column, int n, uint8_t role) {
    for (int i = 2; i >= 0; --i) {
        uint8_t* cell = ImageCell(row, column + i);
        cell[0] = n > 0 || i == 2 ? static_cast<uint8_t>('0' + n % 10) : uint8_t{' '};
        cell[1] = role;
        n /= 10;
    }
}

// Text into a column of width cells: cut with a mark when longer.
void PutColumn(int row, int column, int width, std::string_view text, uint8_t role) {
    for (int i = 0; i < width && column + i < 80; ++i) {
        uint8_t* cell = ImageCell(row, column + i);
        const bool cut = static_cast<int>(text.size()) > width && i == width - 1;
        cell[0] = cut ? kCutMark
                      : (static_cast<std::size_t>(i) < text.size()
                             ? static_cast<uint8_t>(text[static_cast<std::size_t>(i)])
                             : uint8_t{' '});
        cell[1] = role;
    }
}

void ShowHeading(const Table& t) {
    BlankArea(kHeadingRow, kFirstColumn, kHeadingRow, 79);
    PaintArea(kHeadingRow, kFirstColumn, kHeadingRow, 79, kRoleLabel);
    int column = kFirstColumn;
    for (int f = t.firstField; f <= t.lastShown(); ++f) {
        const int w = t.width[static_cast<std::size_t>(f)];
        PutColumn(kHeadingRow, column, w, NameMap.entry(f).value.view(), kRoleLabel);
        column += w + kGap;
    }
}

void ShowRows(const Table& t) {
    BlankArea(kFirstRow, 0, kFirstRow + kRows - 1, 79);
    PaintArea(kFirstRow, 0, kFirstRow + kRows - 1, 79, kRoleNormal);
    for (int row = 0; row < kRows; ++row) {
        const int k = t.top + row;
        if (k > t.count) break;
        const int r = kFirstRow + row;
        const uint8_t role = k == t.current ? uint8_t{kRoleHighlightBar} : uint8_t{kRoleNormal};
        PaintArea(r, 0, r, 79, role);
        PutRecordNumber(r, 1, k, role);
        if (t.isMarked(k)) {
            uint8_t* cell = ImageCell(r, 4);
            cell[0] = kDeletedMark;
            cell[1] = k == t.current ? role : uint8_t{kRoleEmphasis};
        }
        ReadRow(k);
        int column = kFirstColumn;
        for (int f = t.firstField; f <= t.lastShown(); ++f) {
            const int w = t.width[static_cast<std::size_t>(f)];
            PutColumn(r, column, w, KeyRec.entry(f).value.view(), role);
            column += w + kGap;
        }
    }
}

void ShowStatus(const Table& t) {
    PutRecordNumber(kStatusRow, kShownColumn, t.count == 0 ? 0 : t.current, kRoleEmphasis);
    PutRecordNumber(kStatusRow, kCountColumn, t.count, kRoleEmphasis);
    PutColumn(kStatusRow, kJumpColumn, kJumpWidth, t.jump.view(), kRoleEmphasis);
}

void Show(const Table& t) {
    ShowHeading(t);
    ShowRows(t);
    ShowStatus(t);
    RefreshScreen();
}

// Keeps the highlighted record within the list and on one of the rows.
void Settle(Table& t) {
    t.current = std::clamp(t.current, 1, std::max(1, t.count));
    if (t.current < t.top) t.top = t.current;
    if (t.current >= t.top + kRows) t.top = t.current - kRows + 1;
    t.top = std::clamp(t.top, 1, std::max(1, t.count - kRows + 1));
}

// Whether record k's first field begins with what was typed, case folded as
// Find folds.
bool BeginsWithJump(const Table& t, int k) {
    ReadRow(k);
    EditText& value = KeyRec.entry(1).value;
    UpcaseText(value);
    return value.view().substr(0, t.jump.view().size()) == t.jump.view();
}

// Typing: the next record not marked whose first field begins with what was
// typed, from the highlighted one on (after it for a new first character),
// round to the first record. Nothing found: the bell, and the character goes.
void Jump(Table& t, uint16_t ch) {
    if (t.count < 1 || t.fields < 1 || t.jump.len >= kJumpWidth) {
        Bell();
        return;
    }
    t.jump.ch[t.jump.len++] = static_cast<uint8_t>(ch);
    UpcaseText(t.jump);
    const int from = t.jump.len == 1 ? t.current + 1 : t.current;
    for (int i = 0; i < t.count; ++i) {
        const int k = (from - 1 + i) % t.count + 1;
        if (!t.isMarked(k) && BeginsWithJump(t, k)) {
            t.current = k;
            return;
        }
    }
    --t.jump.len;
    Bell();
}

// One key; true when the table is to be left.
bool FollowKey(Table& t, uint16_t ch, uint16_t ext, TableChoice& choice) {
    if (ext == 0 && ch == Char::Esc) {
        choice = TableChoice::Back;
        return true;
    }
    if (ext == 0 && ch == Char::Enter) {
        if (t.count >= 1 && !t.isMarked(t.current)) {
            choice = TableChoice::Chosen;
            return true;
        }
        Bell(); // a record marked for deletion cannot be shown in the form
        return false;
    }
    if (ext == 0 && ch == Char::Backspace) {
        if (t.jump.len > 0) --t.jump.len;
        return false;
    }
    if (ext == 0 && ch >= 32 && ch != 127) {
        Jump(t, ch);
        return false;
    }
    t.jump.len = 0;
    switch (ext) {
    case Scan::F1:
        ShowHelp();
        break;
    case Scan::Up:
        --t.current;
        break;
    case Scan::Down:
        ++t.current;
        break;
    case Scan::PgUp:
        t.current -= kRows;
        t.top -= kRows;
        break;
    case Scan::PgDn:
        t.current += kRows;
        t.top += kRows;
        break;
    case Scan::CtrlHome:
        t.current = 1;
        break;
    case Scan::CtrlEnd:
        t.current = t.count;
        break;
    case Scan::Left:
        if (t.firstField > 1) --t.firstField;
        break;
    case Scan::Right:
        if (t.lastShown() < t.fields) ++t.firstField;
        break;
    default:
        break;
    }
    return false;
}

} // namespace

TableChoice ShowRecordTable(uint16_t shown, std::span<const bool> marked, uint16_t& chosen) {
    const uint16_t record = CurrentRecord;
    const uint8_t help = HelpContext;
    AreaSave screen;
    screen.B = Rect{0, 0, 24, 79};
    OpenSaveArea(screen);
    SaveArea(screen);

    Table t;
    t.marked = marked;
    t.count = ListHeader.RecordCount();
    t.fields = NameMap.count;
    t.current = shown;
    t.top = shown - kRows / 2;
    ResetFieldList(KeyRec, t.fields, kValueCapacity);
    MeasureColumns(t);

    HelpContext = HelpTopic::RecordTable;
    HideCursor();
    ClearScreen();
    ShowCatalogueText(236);
    TableChoice choice = TableChoice::Back;
    for (;;) {
        Settle(t);
        Show(t);
        uint16_t ch = 0, ext = 0;
        GetKey(ch, ext);
        if (HangUpCame()) break; // back to the form, which keeps what was typed
        if (FollowKey(t, ch, ext, choice)) break;
    }
    chosen = static_cast<uint16_t>(choice == TableChoice::Chosen ? t.current : shown);

    ClearFieldList(KeyRec);
    CurrentRecord = record;
    HelpContext = help;
    RestoreArea(screen);
    FreeSaveArea(screen);
    RefreshScreen();
    return choice;
}

} // namespace rx
