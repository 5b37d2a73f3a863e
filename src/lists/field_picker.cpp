// PickFields, ShowPickOrder and WordSelector.
#include "lists/field_picker.h"

#include <algorithm>
#include <cstdlib>

#include "common/colour_roles.h"
#include "config/help.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/field_column.h"
#include "screen/form_input.h"
#include "screen/screen_image.h"
#include "screen/selection_bar.h"

namespace rx {

// Runs a keyboard loop in which a bar moves over the field names and keys mark lines. The result
// lands in three places: the caller's PickedFields, the input modes of the list's entries, and
// WordSelector. PickFields draws the screen and passes the keys to a Picker, which changes that
// data and the screen image together. Esc ends the loop without undoing marks, so a caller has to
// look at status before using them.
std::array<int8_t, kPickedSize + 1> WordSelector{};

namespace {

void PutCell(int row, int column, uint8_t ch, uint8_t attribute) {
    uint8_t* cell = ImageCell(row, column);
    cell[0] = ch;
    cell[1] = attribute;
}

// One run of the picker: the bar rectangle and the picks made so far.
struct Picker {
    FieldList& list;
    const PickOptions& options;
    PickedFields& picked;
    Rect bar{};
    int p = 0;        // picks in picked[0 .. p-1]
    bool all = false; // F6 marked every line
    // Word mode: the lines F4 counts from the right. The sign of WordSelector
    // says so too, except for the whole field (0), which keeps it here for a
    // digit typed after it.
    std::array<bool, kPickedSize + 1> fromRight{};

    int markColumn() const { return bar.c2 + 2; }
    int wordColumn() const { return bar.c2 + 4; }

    // Position of line's first pick among the p picks, or -1.
    int find(int line) const {
        for (int i = 0; i < p; ++i)
            if (picked[static_cast<std::size_t>(i)] == line) return i;
        return -1;
    }

    // Once maxPicks picks exist, nothing changes, not even the counting direction of a word. In
    // word mode the selector is made negative whatever its sign was, so 3 becomes -3 and a second
    // F4 leaves it at -3.
    void pick(int row, int line) {
        if (p >= options.maxPicks) return;
        if (options.wordMode) {
            int8_t& w = WordSelector[static_cast<std::size_t>(line)];
            w = static_cast<int8_t>(-std::abs(w));
            fromRight[static_cast<std::size_t>(line)] = true;
        } else {
            PaintArea(row, bar.c1, row, markColumn(), kRoleEmphasis);
            list.entry(line).inputMode = InputMode::Stop;
        }
        ImageCell(row, markColumn())[0] = options.markOn;
        // A line already picked is not added again unless allowRepeat is set. The bound on p keeps
        // the last entry 0 as the terminator, even if maxPicks is larger than 10.
        if ((find(line) < 0 || options.allowRepeat) && p < kPickedSize - 1)
            picked[static_cast<std::size_t>(p++)] = static_cast<uint16_t>(line);
    }

    // The marks go only into the input modes; picked and p stay as they were. After F6 alone
    // picked is still all 0, so a caller that allows it has to read the entries.
    void pickAll() {
        if (!options.allowAll) return;
        all = true;
        PaintArea(bar.r1, bar.c1, bar.r2, markColumn(), kRoleEmphasis);
        for (int line = 1; line <= list.count; ++line) {
            list.entry(line).inputMode = InputMode::Stop;
            ImageCell(bar.r1 + line - 1, markColumn())[0] = options.markOn;
        }
    }

    void unpick(int row, int line) {
        // Where the choice is one line or every line, F7 takes back every line.
        if (all && options.maxPicks == 1) {
            all = false;
            picked.fill(0);
            p = 0;
            for (int l = 1; l <= list.count; ++l) {
                const int r = bar.r1 + l - 1;
                list.entry(l).inputMode = InputMode::Skipped;
                PaintArea(r, bar.c1, r, bar.c2, kRoleNormal);
                ImageCell(r, markColumn())[0] = options.markOff;
            }
            return;
        }
        if (options.wordMode) {
            int8_t& w = WordSelector[static_cast<std::size_t>(line)];
            w = static_cast<int8_t>(std::abs(w));
            fromRight[static_cast<std::size_t>(line)] = false;
        } else {
            list.entry(line).inputMode = InputMode::Skipped;
        }
        // Removes the line's earliest pick and closes the gap, so the rest keep their order and
        // the tail stays 0: taking 5 out of 3, 5, 2 leaves 3, 2, 0.
        if (const int at = find(line); at >= 0) {
            std::copy(picked.begin() + at + 1, picked.begin() + p, picked.begin() + at);
            picked[static_cast<std::size_t>(--p)] = 0;
        }
        // With allowRepeat another pick of the line may remain, and then its mark has to stay.
        if (find(line) < 0) {
            PaintArea(row, bar.c1, row, bar.c2, kRoleNormal);
            ImageCell(row, markColumn())[0] = options.markOff;
        }
    }

    // A digit 1 to 9 is the number of the word, counted as the line's mark
    // says; 0 is the whole field.
    void setWord(int row, int line, uint16_t ch) {
        if (!options.wordMode || ch < '0' || ch > '9') return;
        int8_t& w = WordSelector[static_cast<std::size_t>(line)];
        const int digit = ch - '0';
        // After F4, typing 0 stores 0, which has no sign; a 3 typed next still becomes -3 because
        // fromRight remembers the direction.
        w = static_cast<int8_t>(fromRight[static_cast<std::size_t>(line)] ? -digit : digit);
        ImageCell(row, wordColumn())[0] = static_cast<uint8_t>(ch);
    }
};

} // namespace

// Builds a separate form from copies of the picked entries and moves only the copies. The rows and
// columns in list must stay put, since the picker's bar is laid over them.
void ShowPickOrder(const FieldList& list, int count, const PickedFields& picked, const Rect& rect) {
    BlankArea(rect.r1, rect.c1 - 3, rect.r2 - 1, rect.c2);
    PaintArea(rect.r1, rect.c1 - 3, rect.r2 - 1, rect.c2, kRoleNormal);
    const int first = list.entry(1).row;
    NumberFieldLines(first, rect.c1 - 3, count);
    FieldList order;
    for (int k = 1; k <= count && k <= kMaxFields; ++k) {
        const int line = picked[static_cast<std::size_t>(k - 1)];
        // The first 0 after the last pick ends the copying, even when count is larger.
        if (line < 1 || line > list.count) break;
        FieldEntry& e = order.entry(k);
        e = list.entry(line);
        e.row = static_cast<uint16_t>(first + k - 1);
        e.column = static_cast<uint16_t>(rect.c1);
        order.count = static_cast<uint16_t>(k);
    }
    ShowForm(order);
}

void PickFields(FieldList& list, const PickOptions& options, PickedFields& picked, Status& status) {
    picked.fill(0);
    std::fill(WordSelector.begin() + 1, WordSelector.end(), int8_t{1});
    status = Status::Cancelled;
    if (list.count < 1 || list.count > kMaxFields) return;

    HideCursor();
    ClearScreen();
    ShowCatalogueText(options.blockA);
    ShowCatalogueText(options.blockB);
    // The limit is shown in a single cell, so it is capped to stay a digit: 3 shows as 3, 10 as 9.
    if (options.showMax)
        ImageCell(23, 36)[0] = static_cast<uint8_t>('0' + std::min<int>(options.maxPicks, 9));

    ShowFieldColumn(kPickBox, list);
    Picker run{list, options, picked};
    // The bar is measured from the entries after the column is shown. An entry at column 22 gives
    // a bar over columns 18 to 29, the mark at 31 and the word digit at 33.
    run.bar.r1 = static_cast<int8_t>(list.entry(1).row);
    run.bar.r2 = static_cast<int8_t>(list.entry(list.count).row);
    run.bar.c1 = static_cast<int8_t>(list.entry(1).column - 4);
    run.bar.c2 = static_cast<int8_t>(run.bar.c1 + 11);
    for (int line = 1; line <= list.count; ++line) {
        const int row = run.bar.r1 + line - 1;
        list.entry(line).inputMode = InputMode::Skipped;
        PutCell(row, run.markColumn(), options.markOff, kRoleEmphasis);
        if (options.wordMode) PutCell(row, run.wordColumn(), '1', kRoleEmphasis);
    }

    int row = run.bar.r1;
    uint16_t key = 0, ext = 0;
    for (;;) {
        if (options.showOrder) ShowPickOrder(list, run.p, picked, kPickOrderRect);
        MoveBar(run.bar, {}, row, key, ext);
        if (key == Char::Esc || ext == Scan::F10) break;
        // Relies on the entries standing on consecutive rows. After Up or Down the row may lie
        // outside the bar until it is clamped below, and those cases do not use line.
        const int line = row - run.bar.r1 + 1;
        switch (ext) {
        case 0:
            run.setWord(row, line, key);
            break;
        case Scan::F1:
            ShowHelp();
            break;
        case Scan::F4:
            run.pick(row, line);
            break;
        case Scan::F6:
            run.pickAll();
            break;
        case Scan::F7:
            run.unpick(row, line);
            break;
        case Scan::Up:
            if (row < run.bar.r1) row = run.bar.r1;
            break;
        case Scan::Down:
            if (row > run.bar.r2) row = run.bar.r2;
            break;
        default:
            break;
        }
    }
    // F10 gives CarryOn even when nothing was picked, so picked may be all 0.
    status = key == Char::Esc ? Status::Cancelled : Status::CarryOn;
}

} // namespace rx
