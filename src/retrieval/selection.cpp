// SelectAndExtract, the criteria form and its two pop-up choices.
#include "retrieval/selection.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/colour_roles.h"
#include "config/help.h"
#include "lists/field_picker.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/field_column.h"
#include "screen/form_input.h"
#include "screen/screen_image.h"
#include "screen/selection_bar.h"

namespace rx {

namespace {

// The criteria form: names in the box rows 9-11 (one line on row 10), the
// operator cells, the value and the connective of each line on its row.
constexpr Rect kCriteriaBox{9, 6, 11, 16};
// A criterion's parts share one row. HighlightCriterion finds the name columns by fixed offsets
// from the value column, so moving kValueColumn shifts the highlight as well.
constexpr int kOperatorColumn = 21;
constexpr int kValueColumn = 27;
constexpr int kConnectiveColumn = 70;
constexpr int kFirstDisplayRow = 8; // row of display line 0

// The bars of the operator and connective pop-ups.
constexpr Rect kOperatorBar{10, 37, 15, 43};
constexpr Rect kConnectiveBar{10, 37, 12, 43};

// Indexed by the numeric value of CompareOp, so the order must match that enum. Each text is
// padded to two characters, so a new operator fully overwrites the old one; "OR " below is padded
// to three for the same reason.
constexpr std::array<std::string_view, 6> kOperatorTexts{"= ", "< ", "> ", "<>", "<=", ">="};
constexpr std::array<std::string_view, 3> kConnectiveTexts{"AND", "OR ", "XOR"};

// The fields to test (repeats allowed, picked lines shown only by their
// highlight and in the order column), and the word of each.
constexpr PickOptions kFieldPick{
    .blockA = 70,
    .blockB = 72,
    .showOrder = true,
    .maxPicks = kMaxCriteria,
    .allowRepeat = true,
    .markOff = ' ',
    .markOn = ' ',
};
// maxPicks is not set here because it depends on the number of picked fields; SelectAndExtract
// fills it in.
constexpr PickOptions kWordPick{
    .blockA = 70,
    .blockB = 88,
    .wordMode = true,
    .markOff = 0x10,
    .markOn = 0x11,
};

// The line whose row the texts of criterion k of an m-line table stand on.
int DisplayLine(int k, int m) {
    return m == 1 ? 2 : k;
}

void WriteText(std::string_view text, int row, int column) {
    // Only element 0 of each cell is set; the rest of the cell stays as it was.
    for (std::size_t i = 0; i < text.size(); ++i)
        ImageCell(row, column + static_cast<int>(i))[0] = static_cast<uint8_t>(text[i]);
    RefreshRow(row);
}

// Counts up to the first 0, so {3, 1, 0} gives 2. SelectAndExtract uses the result as the length
// of the picked fields.
int PickCount(const PickedFields& picked) {
    int m = 0;
    while (m < kMaxCriteria && picked[static_cast<std::size_t>(m)] != 0) ++m;
    return m;
}

// The criteria form as it first shows: empty values, every operator "=" and
// every connective AND.
void ShowCriteriaForm(int m, CriteriaOperators& op, CriteriaConnectives& conn) {
    HelpContext = HelpTopic::SelectionCriteria;
    ClearScreen();
    ShowCatalogueText(70);
    ShowCatalogueText(74);
    ShowCatalogueText(73);
    ShowFieldColumn(kCriteriaBox, ChosenNames);
    // Empties the values on every showing, so going back to the word picker and forward again
    // starts the criteria afresh.
    ResetFieldList(KeyRec, m, kValueCapacity);
    for (int k = 1; k <= m; ++k) {
        KeyRec.entry(k).row = ChosenNames.entry(k).row;
        KeyRec.entry(k).column = kValueColumn;
    }
    // Takes the lines to stand on consecutive rows: with first 9 and m 3, rows 9 to 11 are
    // painted.
    const int first = ChosenNames.entry(1).row;
    PaintArea(first, kValueColumn, first + m - 1, kValueColumn + kValueCapacity - 1,
              kRoleInputArea);
    PaintArea(first, kOperatorColumn, first + m - 1, kOperatorColumn + 1, kRoleInputArea);
    op.fill(CompareOp::Equal);
    conn.fill(Connective::And);
    for (int k = 1; k <= m; ++k) {
        ShowOperator(CompareOp::Equal, DisplayLine(k, m));
        // Connective k joins criteria k and k + 1, so m criteria show m - 1 of them.
        if (k < m) ShowConnective(Connective::And, k);
    }
}

} // namespace

void ShowOperator(CompareOp op, int line) {
    const auto i = static_cast<std::size_t>(op);
    // A value beyond the table writes nothing and leaves the old text standing.
    if (i < kOperatorTexts.size())
        WriteText(kOperatorTexts[i], kFirstDisplayRow + line, kOperatorColumn);
}

void ShowConnective(Connective conn, int line) {
    const auto i = static_cast<std::size_t>(conn);
    if (i < kConnectiveTexts.size())
        WriteText(kConnectiveTexts[i], kFirstDisplayRow + line, kConnectiveColumn);
}

// Makes the given line the only one that takes input, which is how EditCriteria steers EditForm to
// one criterion. With values in column 27 the bar covers columns 6 to 18, ending short of the
// operator.
void HighlightCriterion(int line, FieldList& values) {
    for (int k = 1; k <= values.count && k <= kMaxFields; ++k) {
        FieldEntry& e = values.entry(k);
        e.inputMode = k == line ? InputMode::Stop : InputMode::Skipped;
        PaintArea(e.row, e.column - 21, e.row, e.column - 9,
                  k == line ? kRoleHighlightBar : kRoleNormal);
    }
}

// The bar starts on the first entry whatever op holds, and op is assigned even after Esc. The
// caller must check status before using it, and so passes a copy.
void PickOperator(CompareOp& op, int row, int column, Status& status) {
    HideCursor();
    PaintArea(row, column, row, column + 1, kRolePopupChoice);
    int index = 1;
    PickFromBlock(75, kOperatorBar, {BarEcho::On, row, column - 3}, index, status);
    op = static_cast<CompareOp>(index - 1);
    PaintArea(row, column, row, column + 1, kRoleInputArea);
}

void PickConnective(Connective& conn, int row, int column, Status& status) {
    HideCursor();
    PaintArea(row, column, row, column + 2, kRolePopupChoice);
    int index = 1;
    PickFromBlock(76, kConnectiveBar, {BarEcho::On, row, column - 2}, index, status);
    conn = static_cast<Connective>(index - 1);
    // Back to the normal role, not the input role as for operators, because ShowCriteriaForm
    // paints no input area under the connectives.
    PaintArea(row, column, row, column + 2, kRoleNormal);
}

// Loops until Esc (Cancelled) or F10 (Finished), changing values, op and conn in place. It needs
// at least one value, since k starts at 1; SelectAndExtract gets here only with m > 0.
void EditCriteria(FieldList& values, CriteriaOperators& op, CriteriaConnectives& conn,
                  Status& status) {
    static const ByteSet terminators = [] {
        ByteSet s;
        for (uint16_t key : {Scan::F3, Scan::F4, Scan::F10, Scan::Up, Scan::Down}) s.set(key);
        return s;
    }();
    const int m = std::min<int>(values.count, kMaxCriteria);
    int k = 1;
    for (;;) {
        HighlightCriterion(k, values);
        FormResult result = FormResult::Completed;
        bool changed = false;
        uint8_t key = 0;
        EditForm(values,
                 {.instructions = 103,
                  .confirmPrompt = 103,
                  .terminators = terminators,
                  .typeable = ValueCharacters()},
                 result, changed, key);
        if (result == FormResult::Esc) {
            status = Status::Cancelled;
            return;
        }
        // Completing a value moves down one line and stays on the last, so it does not end the
        // form.
        if (result != FormResult::Terminator) {
            if (k < m) ++k;
            continue;
        }
        const int row = values.entry(k).row;
        const auto line = static_cast<std::size_t>(k - 1);
        switch (key) {
        case Scan::F3: {
            CompareOp chosen = op[line];
            PickOperator(chosen, row, kOperatorColumn, status);
            if (status != Status::Cancelled)
                op[line] = chosen;
            else
                ShowOperator(op[line], DisplayLine(k, m));
            // Esc in the pop-up cancels only that choice; the form goes on.
            status = Status::CarryOn;
            break;
        }
        case Scan::F4: {
            // With a single criterion F4 therefore does nothing.
            if (k >= m) break; // the last line has no connective
            Connective chosen = conn[line];
            PickConnective(chosen, row, kConnectiveColumn, status);
            // On Esc the cell is written again from the kept connective. k serves as the display
            // line directly, because this point is reached only with m > 1.
            if (status != Status::Cancelled)
                conn[line] = chosen;
            else
                ShowConnective(conn[line], k);
            status = Status::CarryOn;
            break;
        }
        case Scan::F10:
            status = Status::Finished;
            return;
        case Scan::Up:
            if (k > 1) --k;
            break;
        case Scan::Down:
            if (k < m) ++k;
            break;
        default:
            break;
        }
    }
}

// Runs the dialogue as steps, where Esc goes back one step and only Esc at the list names leaves
// without extracting.
void SelectAndExtract(Status& status) {
    enum class Step : uint8_t { ListNames, Fields, Words, Criteria };
    Step step = Step::ListNames;
    PickedFields picked{};
    PickedFields words{};
    int m = 0;
    CriteriaOperators op{};
    CriteriaConnectives conn{};
    for (;;) {
        switch (step) {
        case Step::ListNames:
            ClearScreen();
            status = Status::CarryOn;
            OpenList(kSelectAndExtractOptions, status, 70, 71);
            if (status == Status::Cancelled) return;
            step = Step::Fields;
            break;
        case Step::Fields: {
            HelpContext = HelpTopic::SelectionFields;
            ClearScreen();
            // A local status keeps Esc in the picker from reaching the caller's.
            Status picking = Status::CarryOn;
            PickFields(NameMap, kFieldPick, picked, picking);
            if (picking == Status::Cancelled) {
                step = Step::ListNames;
                break;
            }
            m = PickCount(picked);
            if (m > 0) step = Step::Words; // nothing picked: the picker again
            break;
        }
        case Step::Words: {
            // Done on each entry to this step, so ChosenNames follows the latest picks: criterion
            // k tests field picked[k - 1].
            SelectFields(NameMap, picked.data(), ChosenNames);
            HelpContext = HelpTopic::WordPicker;
            ClearScreen();
            PickOptions options = kWordPick;
            options.maxPicks = static_cast<uint16_t>(m);
            Status picking = Status::CarryOn;
            PickFields(ChosenNames, options, words, picking);
            step = picking == Status::Cancelled ? Step::Fields : Step::Criteria;
            break;
        }
        case Step::Criteria:
            ShowCriteriaForm(m, op, conn);
            EditCriteria(KeyRec, op, conn, status);
            if (status == Status::Cancelled) {
                step = Step::Words;
                break;
            }
            // Picks {3, 1, 0} pass as the span {3, 1}. KeyRec holds the typed values, so it may be
            // cleared only after this call.
            ExtractList(conn, op, KeyRec,
                        std::span<const uint16_t>(picked.data(), static_cast<std::size_t>(m)));
            status = Status::Finished;
            ClearFieldList(KeyRec);
            ClearFieldList(NameMap);
            return;
        }
    }
}

} // namespace rx
