// EditLine.
#include "screen/line_edit.h"

#include <algorithm>

#include "common/colour_roles.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/area_save.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/get_key.h"
#include "screen/screen_image.h"
#include "storage/list_file.h"

namespace rx {

namespace {

HelpHandler helpHandler = nullptr;

// The line that says a typed character cannot be stored.
constexpr uint8_t kCannotStoreBlock = 220;

ByteSet MakeValueCharacters() {
    ByteSet s = ByteRange(0x20, 0x7E) | ByteRange(0x80, 0xFF);
    s.reset(kFieldMark);
    return s;
}

// The line of block 220 over the screen until the next key, with what it covers.
struct CannotStoreLine {
    AreaSave area;
    bool shown = false;

    void show() {
        Bell();
        if (shown) return;
        area = AreaSave{};
        area.B = BlockClearRect(CatalogueBlock(kCannotStoreBlock));
        OpenSaveArea(area);
        SaveArea(area);
        ShowCatalogueText(kCannotStoreBlock);
        RefreshArea(area.B);
        shown = true;
    }
    void hide() {
        if (!shown) return;
        RestoreArea(area);
        RefreshArea(area.B);
        FreeSaveArea(area);
        shown = false;
    }
};

// The box being edited; cells are numbered 1 to maxLength.
struct Box {
    int row, column, maxLength;
    int pos = 1;
    uint8_t savedAttr = kRoleNormal; // real attribute of the cell showing the cursor

    uint8_t* cell(int i) const { return ImageCell(row, column + i - 1); }
    void mark() {
        savedAttr = cell(pos)[1];
        cell(pos)[1] = kRoleCursorCell;
        SetCursor(row, column + pos - 1);
    }
    void unmark() const { cell(pos)[1] = savedAttr; }
    void moveTo(int newPos) {
        newPos = std::clamp(newPos, 1, maxLength);
        if (newPos == pos) return;
        unmark();
        pos = newPos;
        mark();
    }
    // The cells right of pos move one left over pos; the last cell becomes a
    // blank in the attribute of the cell before it.
    void deleteAtPos() {
        unmark();
        for (int i = pos; i < maxLength; ++i) {
            cell(i)[0] = cell(i + 1)[0];
            cell(i)[1] = cell(i + 1)[1];
        }
        cell(maxLength)[0] = ' ';
        if (maxLength >= 2) cell(maxLength)[1] = cell(maxLength - 1)[1];
        mark();
    }
    // End: after the last non-blank character, or on the last cell when it is filled.
    int endPosition() const {
        int p = maxLength;
        while (p >= 2 && cell(p)[0] == ' ') --p;
        if (p < maxLength) ++p;
        return p;
    }
    // A typed character: over the cell at pos in overwrite mode; in insert
    // mode the cells from pos on move right (the last one is lost), carrying
    // the cursor mark one cell right with them. Nothing is inserted on the
    // last cell.
    void type(uint8_t ch) {
        if (!insert) {
            cell(pos)[0] = ch;
            moveTo(pos + 1);
        } else if (pos < maxLength) {
            for (int i = maxLength; i > pos; --i) {
                cell(i)[0] = cell(i - 1)[0];
                cell(i)[1] = cell(i - 1)[1];
            }
            cell(pos)[0] = ch;
            cell(pos)[1] = savedAttr;
            ++pos;
            SetCursor(row, column + pos - 1);
        }
    }
    // The box's characters without trailing blanks.
    void copyTo(EditText& text) const {
        int n = maxLength;
        while (n >= 1 && cell(n)[0] == ' ') --n;
        text.len = static_cast<uint8_t>(n);
        for (int i = 1; i <= n; ++i) text.ch[i - 1] = cell(i)[0];
    }
    bool insert = false;
};

// Whether a field of this set says why it refuses a character: one that takes
// the characters beyond the keyboard's, as a field of values does.
bool SaysWhyRefused(const ByteSet& valid) {
    return valid.test(0x80);
}

// An ordinary key: Backspace, Enter, Esc, or a character to type.
EditResult OrdinaryKey(Box& box, uint16_t ch, const ByteSet& valid, CannotStoreLine& refusal) {
    switch (ch) {
    case Char::Backspace:
        box.moveTo(box.pos - 1);
        box.deleteAtPos();
        break;
    case Char::Enter:
        return EditResult::Enter;
    case Char::Esc:
        return EditResult::Esc;
    default:
        if (ch <= 255 && valid.test(ch))
            box.type(static_cast<uint8_t>(ch));
        else if (ch >= 0x80 && SaysWhyRefused(valid))
            refusal.show();
        break;
    }
    return EditResult::Continue;
}

// An extended key: cursor moves, Del, Ins, F1, Up and Down; a key of the
// terminator set ends the input whatever else it does.
EditResult ExtendedKey(Box& box, uint16_t ext, const ByteSet& terminators) {
    EditResult result = EditResult::Continue;
    switch (ext) {
    case Scan::Del:
        box.deleteAtPos();
        break;
    case Scan::Left:
        box.moveTo(box.pos - 1);
        break;
    case Scan::Right:
        box.moveTo(box.pos + 1);
        break;
    case Scan::Home:
        box.moveTo(1);
        break;
    case Scan::End:
        box.moveTo(box.endPosition());
        break;
    case Scan::Ins:
        box.insert = !box.insert;
        SetCursorShape(box.insert);
        break;
    case Scan::F1:
        CallHelp();
        SetCursor(box.row, box.column + box.pos - 1);
        break;
    case Scan::Up:
        result = EditResult::Up;
        break;
    case Scan::Down:
        result = EditResult::Enter;
        break;
    default:
        break;
    }
    if (ext < 256 && terminators.test(ext)) result = EditResult::Terminator;
    return result;
}

} // namespace

const ByteSet& NameCharacters() {
    static const ByteSet set = ByteRange(32, 122);
    return set;
}

const ByteSet& ValueCharacters() {
    static const ByteSet set = MakeValueCharacters();
    return set;
}

void InstallHelpHandler(HelpHandler handler) {
    helpHandler = handler;
}

void CallHelp() {
    if (helpHandler != nullptr) helpHandler();
}

void EditLine(const LineEdit& edit, EditText& text, EditResult& result, uint8_t& lastExtended) {
    const ByteSet& valid = edit.valid;
    const ByteSet& terminators = edit.terminators;
    const int row = edit.row;
    const int column = edit.column;
    const int width = edit.width;
    const int maxLength = std::clamp(edit.maxLength, 1, static_cast<int>(EditText::capacity()));
    Box box{row, column, maxLength};
    const Rect field{static_cast<int8_t>(row), static_cast<int8_t>(column),
                     static_cast<int8_t>(row), static_cast<int8_t>(column + maxLength)};

    ShowField(width, text.view(), row, column);
    result = EditResult::Continue;
    box.mark();
    RefreshScreen();

    uint16_t ch = 0, ext = 0;
    CannotStoreLine refusal;
    while (result == EditResult::Continue) {
        GetKey(ch, ext);
        refusal.hide();
        if (ext == Scan::Unstorable) {
            if (SaysWhyRefused(valid)) refusal.show();
            continue;
        }
        result =
            ext == 0 ? OrdinaryKey(box, ch, valid, refusal) : ExtendedKey(box, ext, terminators);
        RefreshArea(field);
    }
    refusal.hide();

    box.copyTo(text);
    SetCursorShape(false);
    box.unmark();
    lastExtended = static_cast<uint8_t>(ext);
    RefreshArea(field);
}

} // namespace rx
