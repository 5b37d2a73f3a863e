// ConfigurationEditor: the three fields, their moves and the final question.
#include "config/configuration_editor.h"

#include <optional>
#include <string_view>

#include "config/help.h"
#include "config/printer_field.h"
#include "config/settings.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/line_edit.h"
#include "screen/screen_image.h"

namespace rx {

namespace {

constexpr int kColourRow = 10, kColourColumn = 44;
constexpr Rect kPrinterBox{12, 44, 12, 79};
constexpr int kMemoryRow = 14, kMemoryColumn = 54;
constexpr int kAnswerRow = 22, kAnswerColumn = 53;
constexpr int kMinMemoryKb = 150, kMaxMemoryKb = 640;
constexpr uint16_t kParagraphsPerKb = 64;
// Scheme 10 does not fit the one-digit colour field: the field shows it as 0,
// and 0 keeps scheme 10 when the settings already hold it.
constexpr int kTenthScheme = 10;

enum class Field : uint8_t { Colour = 0, Printer = 1, Memory = 2, FinalQuestion = 3 };

const ByteSet kDigits = ByteRange('0', '9');
ByteSet F10Only() {
    ByteSet s;
    s.set(Scan::F10);
    return s;
}

// The decimal value of text, or nothing when it is empty or holds a non-digit.
std::optional<int> NumberOf(const EditText& text) {
    if (text.len == 0) return std::nullopt;
    int value = 0;
    for (uint8_t c : text.view()) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

EditText TextOf(int value) {
    EditText text;
    if (value >= 100) text.push(static_cast<uint8_t>('0' + value / 100 % 10));
    if (value >= 10) text.push(static_cast<uint8_t>('0' + value / 10 % 10));
    text.push(static_cast<uint8_t>('0' + value % 10));
    return text;
}

// The scheme a colour text stands for, or nothing when it names none.
std::optional<int> SchemeOf(const EditText& text, int savedScheme) {
    const std::optional<int> n = NumberOf(text);
    if (!n) return std::nullopt;
    if (*n == 0)
        return savedScheme == kTenthScheme ? std::optional<int>(kTenthScheme) : std::nullopt;
    return *n;
}

struct EditorState {
    EditText colourText, memoryText;
    int colour = 1, memoryKb = kMinMemoryKb;
    int savedScheme = 1;
};

// One field edited with EditLine: the result, and the field the form goes to.
EditResult EditDigits(int row, int column, int width, EditText& text) {
    EditResult result = EditResult::Enter;
    uint8_t last = 0;
    EditLine({.valid = kDigits,
              .row = row,
              .column = column,
              .maxLength = width,
              .width = width,
              .terminators = F10Only()},
             text, result, last);
    return result;
}

// Where the form goes after a field ended with result.
Field NextField(Field field, EditResult result) {
    switch (result) {
    case EditResult::Up:
        return field == Field::Colour ? Field::Colour
                                      : static_cast<Field>(static_cast<int>(field) - 1);
    case EditResult::Terminator:
        return Field::FinalQuestion;
    default:
        return static_cast<Field>(static_cast<int>(field) + 1);
    }
}

// The final question: the field to go back to, or nothing when the answer saves.
std::optional<Field> FinalQuestion() {
    ClearBlockArea(90);
    ShowCatalogueText(8);
    EditText answer;
    EditResult result = EditResult::Enter;
    uint8_t last = 0;
    EditLine(
        {.valid = kDigits, .row = kAnswerRow, .column = kAnswerColumn, .maxLength = 1, .width = 1},
        answer, result, last);
    ClearBlockArea(8);
    std::optional<Field> back;
    if (result == EditResult::Esc)
        back = Field::Colour;
    else if (result == EditResult::Up)
        back = Field::Memory;
    else if (answer.len == 1 && answer.ch[0] >= '1' && answer.ch[0] <= '3')
        back = static_cast<Field>(answer.ch[0] - '1');
    if (back) ShowCatalogueText(90);
    return back;
}

void Save(const EditorState& s) {
    SystemConfig.colourSchemeNumber = static_cast<uint8_t>(s.colour);
    SystemConfig.memoryParagraphs = static_cast<uint16_t>(s.memoryKb * kParagraphsPerKb);
    ClearScreen();
    ShowCatalogueText(62);
    HideCursor();
    ApplyColourScheme(ColourScheme(SystemConfig.colourSchemeNumber));
    RefreshScreen();
    WriteConfiguration();
}

// Runs the fields and the final question. true: the user saved; false: Esc.
bool EditFields(EditorState& s) {
    Field field = Field::Colour;
    // The printer field keeps the result of the field before it for keys that
    // do not move, so the form goes on as it would have from there.
    Status moved = Status::Done;
    for (;;) {
        EditResult result = EditResult::Enter;
        switch (field) {
        case Field::Colour: {
            result = EditDigits(kColourRow, kColourColumn, 1, s.colourText);
            if (result == EditResult::Esc) return false;
            const std::optional<int> scheme = SchemeOf(s.colourText, s.savedScheme);
            if (!scheme || *scheme < 1 || *scheme > kColourSchemes) continue;
            s.colour = *scheme;
            ApplyColourScheme(ColourScheme(s.colour)); // the preview
            RefreshScreen();
            break;
        }
        case Field::Printer: {
            ClearBlockArea(90);
            uint16_t lastKey = 0;
            Status printer = moved;
            EditPrinterField(printer, lastKey, kPrinterBox);
            ShowCatalogueText(90);
            if (printer == Status::Cancelled) return false;
            if (printer == Status::CarryOn) {
                // The list was left with Esc: the form stays in this field for
                // every key that does not move, as the list-name dialogue does.
                moved = Status::CarryOn;
                continue;
            }
            result = printer == Status::Up ? EditResult::Up : EditResult::Enter;
            break;
        }
        case Field::Memory: {
            result = EditDigits(kMemoryRow, kMemoryColumn, 3, s.memoryText);
            if (result == EditResult::Esc) return false;
            if (result == EditResult::Up) {
                field = Field::Printer; // without a check of the value
                moved = Status::Up;
                continue;
            }
            const std::optional<int> kb = NumberOf(s.memoryText);
            if (!kb || *kb < kMinMemoryKb || *kb > kMaxMemoryKb) continue;
            s.memoryKb = *kb;
            break;
        }
        case Field::FinalQuestion:
            break;
        }
        moved = result == EditResult::Up ? Status::Up : Status::Done;
        field = NextField(field, result);
        if (field == Field::FinalQuestion) {
            const std::optional<Field> back = FinalQuestion();
            if (!back) return true;
            field = *back;
            moved = Status::Done;
        }
    }
}

} // namespace

void ConfigurationEditor() {
    HelpContext = HelpTopic::Configuration;
    EditorState s;
    s.savedScheme = SystemConfig.colourSchemeNumber;
    s.colour = s.savedScheme;
    s.colourText = TextOf(s.savedScheme % 10);
    s.memoryKb = SystemConfig.memoryParagraphs / kParagraphsPerKb;
    s.memoryText = TextOf(s.memoryKb % 1000);

    ClearScreen();
    ShowCatalogueText(89);
    ShowCatalogueText(91);
    ShowPrinterChoice(kPrinterBox);
    ShowField(1, s.colourText.view(), kColourRow, kColourColumn);
    ShowField(3, s.memoryText.view(), kMemoryRow, kMemoryColumn);
    ShowCatalogueText(90);

    if (EditFields(s)) {
        Save(s);
        return;
    }
    // Leaving without saving gives back the saved scheme, undoing a preview.
    ApplyColourScheme(ColourScheme(SystemConfig.colourSchemeNumber));
    RefreshScreen();
}

} // namespace rx
