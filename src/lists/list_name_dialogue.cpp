// The list-name dialogue: its fields, the moves between them, the final
// question, and the checks that a list name is usable and that its list exists
// or is new.
#include "lists/list_name_dialogue.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/colour_roles.h"
#include "config/help.h"
#include "config/printer_field.h"
#include "lists/directory.h"
#include "platform/console.h"
#include "platform/file_routines.h"
#include "platform/home.h"
#include "platform/keys.h"
#include "screen/catalogue_text.h"
#include "screen/critical_dialogue.h"
#include "screen/get_key.h"
#include "screen/line_edit.h"
#include "screen/screen_image.h"
#include "storage/list_file.h"
#include "storage/record_search.h"

namespace rx {

uint16_t NumberFieldValue = 0;
uint16_t NumberFieldMax = 0;
ListName SecondListName{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
Fcb SecondListFcb;
ByteSet DriveLetters;

namespace {

constexpr Rect kViewBox{7, 59, 15, 66};
constexpr Rect kPickBox{5, 66, 17, 73};
constexpr int kNameLength = kNameBytes;
constexpr int kPrinterBoxWidth = 36;
constexpr int kIndicatorRow = 21, kIndicatorColumn = 50;
constexpr int kConfirmRow = 22, kConfirmColumn = 53;
constexpr uint8_t kBlank = ' ';

ByteSet CharactersOf(std::string_view s) {
    ByteSet set;
    for (char c : s) set.set(static_cast<uint8_t>(c));
    return set;
}

// What can be typed into a name field. Several of these (the blank, the full
// stop, the slash, ...) are refused by the check that follows.
const ByteSet kTypeable =
    CharactersOf(" \"!$%'(),-./0123456789:;=?") | ByteRange('A', 'Z') | ByteRange('a', 'z');

// What a list name may hold. The question mark is left out: the file layer
// takes it only as the wildcard of a directory search, so no list file can
// carry it, and a new list of such a name could never be created.
const ByteSet kFileNameCharacters =
    CharactersOf("!$%&()-@_{}") | ByteRange('0', '9') | ByteRange('A', 'Z') | ByteRange('a', 'z');

const ByteSet kDigits = ByteRange('0', '9');

ByteSet ScanCodes(std::initializer_list<uint16_t> codes) {
    ByteSet set;
    for (uint16_t c : codes) set.set(c);
    return set;
}

const ByteSet kNameTerminators = ScanCodes({Scan::F2});
const ByteSet kConfirmTerminators = ScanCodes({Scan::F10});
const ByteSet kNoTerminators;

EditText NameText(std::span<const uint8_t, 8> name) {
    EditText text;
    int n = kNameLength;
    while (n >= 1 && name[static_cast<std::size_t>(n - 1)] == kBlank) --n;
    text.assign(
        std::string_view(reinterpret_cast<const char*>(name.data()), static_cast<std::size_t>(n)));
    return text;
}

void StoreName(std::span<uint8_t, 8> name, const EditText& text) {
    std::fill(name.begin(), name.end(), kBlank);
    std::copy_n(text.ch.begin(), std::min<int>(text.len, kNameLength), name.begin());
}

// The name the directory left at the field: its characters up to the first blank.
EditText NameOnScreen(FieldPosition at) {
    EditText text;
    for (int i = 0; i < kNameLength; ++i) {
        const uint8_t c = ImageCell(at.row, at.column + i)[0];
        if (c == kBlank) break;
        text.push(c);
    }
    return text;
}

bool UsableName(const EditText& text) {
    return std::all_of(text.ch.begin(), text.ch.begin() + text.len,
                       [](uint8_t c) { return kFileNameCharacters.test(c); });
}

std::string_view NameView(std::span<const uint8_t, 8> name) {
    return {reinterpret_cast<const char*>(name.data()), name.size()};
}

void PutCharacter(FieldPosition at, char c) {
    ImageCell(at.row, at.column)[0] = static_cast<uint8_t>(c);
}

void Message(uint8_t block) {
    uint16_t key = 0, ext = 0;
    ShowMessageWait(block, key, ext, AllBytes());
}

// The letter a key puts into the drive field.
char DriveCharacter(uint16_t ch, uint16_t ext) {
    if (ext != 0 || ch > 0xFF) return '\0';
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint16_t>(ch - 0x20);
    return static_cast<char>(ch);
}

// The drive number of a letter that may stand for a drive (A to K), else 0.
int DriveNumberOf(char drive) {
    return drive >= 'A' && drive < 'A' + kDriveCount ? drive - 'A' + 1 : 0;
}

// Whether the drive is there: found at start-up, or its folder made since,
// which is looked for again each time the letter is typed.
bool DriveFound(char drive) {
    if (DriveLetters.test(static_cast<uint8_t>(drive))) return true;
    const int number = DriveNumberOf(drive);
    if (number == 0 || !DriveExists(number)) return false;
    DriveLetters.set(static_cast<uint8_t>(drive));
    DriveLetters.set(static_cast<uint8_t>(drive + ('a' - 'A')));
    return true;
}

// Block 146: the drive's folder is not there; it names the folder and the
// variable that maps the letter to another one. The folder, cut from the
// left when it is longer than its row.
void SayDriveFolderMissing(char drive) {
    constexpr int kLetterRow = 10, kLetterColumn = 19;
    constexpr int kVariableRow = 15, kVariableColumn = 45;
    constexpr int kFolderRow = 12, kFolderColumn = 13, kFolderWidth = 54;
    std::string folder = DriveDirectory(DriveNumberOf(drive));
    if (folder.size() > kFolderWidth)
        folder = "..." + folder.substr(folder.size() - (kFolderWidth - 3));
    const std::string letter(1, drive);
    const std::array<PlacedText, 3> texts{{{letter, kLetterRow, kLetterColumn},
                                           {letter, kVariableRow, kVariableColumn},
                                           {folder, kFolderRow, kFolderColumn}}};
    uint16_t key = 0, ext = 0;
    ShowMessageWithTexts(146, texts, key, ext);
}

// Whether the form has the field.
bool OnForm(const ListOpenOptions& o, FormField f) {
    switch (f) {
    case FormField::FirstDrive:
    case FormField::FirstName:
        return true;
    case FormField::Number:
        return o.resetNames;
    case FormField::SecondDrive:
    case FormField::SecondName:
        return o.hasSecondList;
    case FormField::Printer:
        return o.hasPrinter;
    case FormField::None:
        break;
    }
    return false;
}

// The first of fields the form has; None when it has none of them.
template <std::size_t N>
FormField FirstOnForm(const ListOpenOptions& o, const std::array<FormField, N>& fields) {
    for (FormField f : fields)
        if (OnForm(o, f)) return f;
    return FormField::None;
}

// Where each field leads: Up goes to the first of up the form has, Enter (and
// every other way of accepting the field) to the first of down, or to the final
// question when the form has none of them.
struct FieldMoves {
    FormField field;
    std::array<FormField, 2> up;
    std::array<FormField, 3> down;
};
constexpr FieldMoves kFieldMoves[] = {
    {FormField::FirstDrive, {FormField::FirstDrive}, {FormField::FirstName}},
    {FormField::FirstName,
     {FormField::FirstDrive},
     {FormField::Number, FormField::SecondName, FormField::Printer}},
    {FormField::Number, {FormField::FirstName}, {FormField::Printer}},
    {FormField::SecondDrive, {FormField::FirstName}, {FormField::SecondName}},
    {FormField::SecondName, {FormField::SecondDrive}, {}},
    {FormField::Printer, {FormField::Number, FormField::FirstName}, {}},
};

// The field after field once its edit ended with status.
FormField FieldAfter(const ListOpenOptions& o, FormField field, Status status) {
    // Esc in the printer list goes back to the printer field.
    if (field == FormField::Printer && status == Status::CarryOn) return FormField::Printer;
    for (const FieldMoves& m : kFieldMoves)
        if (m.field == field)
            return status == Status::Up ? FirstOnForm(o, m.up) : FirstOnForm(o, m.down);
    return FormField::None;
}

// The field reached by the second item of the final question, and by Up there.
constexpr std::array kSecondItem{FormField::SecondName, FormField::Number, FormField::Printer};
constexpr std::array kUpFromQuestion{FormField::Printer, FormField::SecondName, FormField::Number};

Rect PrinterBox(const ListOpenOptions& o) {
    const FieldPosition& p = o.at(FormField::Printer);
    return {static_cast<int8_t>(p.row), static_cast<int8_t>(p.column), static_cast<int8_t>(p.row),
            static_cast<int8_t>(p.column + kPrinterBoxWidth - 1)};
}

// The final question: the field to go back to, or None when the form is
// accepted (status Done) or given up (status Cancelled).
FormField Confirm(const ListOpenOptions& o, Status& status) {
    ShowCatalogueText(8);
    FormField next = FormField::None;
    for (;;) {
        EditText answer;
        EditResult result = EditResult::Enter;
        uint8_t last = 0;
        EditLine({.valid = kDigits,
                  .row = kConfirmRow,
                  .column = kConfirmColumn,
                  .maxLength = 1,
                  .width = 1,
                  .terminators = kConfirmTerminators},
                 answer, result, last);
        if (result == EditResult::Esc) {
            status = Status::Cancelled;
            break;
        }
        status = Status::Done;
        if (result == EditResult::Terminator) break;
        if (result == EditResult::Up) {
            next = FirstOnForm(o, kUpFromQuestion);
        } else if (answer.len == 0) {
            break;
        } else if (answer.ch[0] == '1') {
            next = FormField::FirstName;
        } else if (answer.ch[0] == '2') {
            next = FirstOnForm(o, kSecondItem);
        } else if (answer.ch[0] == '3' && o.resetNames && o.hasPrinter) {
            next = FormField::Printer;
        }
        if (next != FormField::None) break;
    }
    ClearBlockArea(8);
    return next;
}

// F2 in a name field: the drive's lists, to look at when the name must be new,
// to pick a name from otherwise. Returns true when a name was picked into text
// (to be checked), false to edit the field again.
bool DirectoryOnF2(char drive, bool mustBeNew, FieldPosition at, EditText& text) {
    ClearBlockArea(67);
    Status shown = Status::Done;
    if (mustBeNew) {
        ViewDirectory(10, kViewBox, kListExtension, drive, shown);
        ShowDriveIndicator();
        return false;
    }
    ChooseFromDirectory({.block = 60,
                         .box = kPickBox,
                         .extension = kListExtension,
                         .drive = drive,
                         .use = DirectoryUse::Pick,
                         .echoRow = at.row,
                         .echoColumn = at.column},
                        shown);
    if (shown != Status::Cancelled) text = NameOnScreen(at);
    ShowDriveIndicator();
    return shown != Status::Cancelled;
}

// Only the typed characters are checked, not the padding. This check is what
// keeps a name from reaching the file system with a path separator, a dot or a
// control character in it. A refused name gets the bell and message 65.
bool NameCharactersUsable(const EditText& text) {
    if (UsableName(text)) return true;
    Bell();
    ClearBlockArea(67);
    Message(65);
    ShowDriveIndicator();
    return false;
}

// Looks for the list name on drive. Returns true when it is new as it must be,
// or exists as it must and is left open in fcb; otherwise shows why and returns
// false.
bool ListAsRequired(char drive, std::span<const uint8_t, 8> name, Fcb& fcb, bool mustBeNew) {
    ShowCatalogueText(41);
    RefreshScreen();
    // A file an earlier check of this field left open is let go first: the
    // check replaces the control block.
    FcbAbandon(fcb);
    bool ok = false;
    OpenNamedFile(fcb, mustBeNew, ok, kListExtension, drive, NameView(name));
    // A list another copy of the program holds, or a name taken by something
    // that cannot be read, is refused whether the list must exist or be new.
    const FileRefusal why = LastFileRefusal();
    if (why == FileRefusal::InUse || why == FileRefusal::Unreadable) ok = false;
    // Only a list that must exist stays open; one that must be new but exists
    // was opened by the check and is let go.
    if (!ok || mustBeNew) FcbAbandon(fcb);
    ClearBlockArea(41);
    RefreshScreen();

    if (CriticalErrorFlag) { // the critical-error dialogue was given up
        ShowDriveIndicator();
        return false;
    }
    if (DiskFullFlag) {
        // An open never reports a full disk, so this is not reached; block 65
        // is worded generally enough to serve here too.
        Message(65);
        return false;
    }
    if (ok) {
        PrepareListFcb(fcb);
        return true;
    }
    Bell();
    if (why == FileRefusal::InUse)
        Message(200);
    else if (why == FileRefusal::Unreadable)
        Message(201);
    else
        Message(mustBeNew ? 43 : 42);
    ShowDriveIndicator();
    return false;
}

// One list of the form: its drive, its name, the control block the name is
// opened in, and whether the name must be new.
struct ListSlot {
    char drive;
    std::span<uint8_t, 8> name;
    Fcb& fcb;
    bool mustBeNew;
};

// The dialogue's state while its fields are edited.
struct Dialogue {
    const ListOpenOptions& o;
    ListSlot first;
    ListSlot second;
    Rect printerBox;
};

void EditSlotDrive(ListSlot& slot, FieldPosition at, Status& status) {
    ShowDriveIndicator();
    EditDriveField(at, status);
    ClearBlockArea(67);
    slot.drive = DataDrive;
}

void EditSlotName(ListSlot& slot, FieldPosition at, Status& status) {
    DataDrive = slot.drive;
    ShowDriveIndicator();
    EditListNameField(slot.drive, slot.name, slot.fcb, at, slot.mustBeNew, status);
    ClearBlockArea(67);
}

void EditField(Dialogue& d, FormField field, Status& status) {
    const FieldPosition at = field == FormField::None ? FieldPosition{} : d.o.at(field);
    switch (field) {
    case FormField::FirstDrive:
        EditSlotDrive(d.first, at, status);
        break;
    case FormField::FirstName:
        EditSlotName(d.first, at, status);
        break;
    case FormField::Number:
        ClearBlockArea(67);
        EditNumberField(at, d.o.create, status);
        break;
    case FormField::SecondDrive:
        EditSlotDrive(d.second, at, status);
        break;
    case FormField::SecondName:
        EditSlotName(d.second, at, status);
        break;
    case FormField::Printer: {
        ClearBlockArea(67);
        uint16_t lastKey = 0;
        EditPrinterField(status, lastKey, d.printerBox);
        break;
    }
    case FormField::None:
        break;
    }
}

// The fields from field on, as the moves lead, up to the final question or
// to Esc (status Cancelled).
void EditFieldsFrom(Dialogue& d, FormField field, Status& status) {
    while (field != FormField::None) {
        EditField(d, field, status);
        if (status == Status::Cancelled) return;
        field = FieldAfter(d.o, field, status);
    }
}

} // namespace

void PrepareListFcb(Fcb& fcb) {
    fcb.setRecordSize(kFileRecordSize);
    fcb.setRandomRecord(2);
}

void ShowDriveIndicator() {
    ShowCatalogueText(67);
    ImageCell(kIndicatorRow, kIndicatorColumn)[0] = static_cast<uint8_t>(DataDrive);
    RefreshRow(kIndicatorRow);
}

void EditDriveField(FieldPosition at, Status& status) {
    uint8_t* cell = ImageCell(at.row, at.column);
    const uint8_t attribute = cell[1];
    const char before = DataDrive;
    uint16_t ch = 0, ext = 0;
    for (;;) {
        SetCursor(at.row, at.column);
        cell[1] = kRoleHighlightBar;
        RefreshRow(at.row);
        GetKey(ch, ext);
        if (ext == 0 && ch == Char::Esc) {
            DataDrive = before;
            cell[0] = static_cast<uint8_t>(before);
            cell[1] = attribute;
            status = Status::Cancelled;
            return;
        }
        if (ext == Scan::F1) {
            ShowHelp();
            continue;
        }
        const bool leave = (ext == 0 && ch == Char::Enter) || ext == Scan::F2 || ext == Scan::F10 ||
                           ext == Scan::Up || ext == Scan::Down;
        if (!leave) {
            DataDrive = DriveCharacter(ch, ext);
            cell[0] = static_cast<uint8_t>(DataDrive);
            // The line below names where lists are read from: only a drive
            // that can be accepted.
            if (DriveFound(DataDrive)) ShowDriveIndicator();
            continue;
        }
        if (!DriveFound(DataDrive)) {
            if (DriveNumberOf(DataDrive) != 0)
                SayDriveFolderMissing(DataDrive);
            else
                Bell();
            continue;
        }
        cell[1] = attribute;
        status = ext == Scan::Up ? Status::Up : Status::Done;
        if (ext != Scan::F2) return;
        Status shown = Status::Done;
        ViewDirectory(10, kViewBox, kListExtension, DataDrive, shown);
        RefreshScreen();
    }
}

void EditListNameField(char drive, std::span<uint8_t, 8> name, Fcb& fcb, FieldPosition at,
                       bool mustBeNew, Status& status) {
    EditText text = NameText(name);
    for (;;) {
        EditResult result = EditResult::Enter;
        uint8_t last = 0;
        EditLine({.valid = kTypeable,
                  .row = at.row,
                  .column = at.column,
                  .maxLength = kNameLength,
                  .width = kNameLength,
                  .terminators = kNameTerminators},
                 text, result, last);
        if (result == EditResult::Esc) {
            status = Status::Cancelled;
            return;
        }
        UpcaseText(text);
        if (result == EditResult::Terminator && !DirectoryOnF2(drive, mustBeNew, at, text))
            continue;
        if (result == EditResult::Up) {
            StoreName(name, text);
            status = Status::Up;
            return;
        }
        if (text.len == 0) continue;

        StoreName(name, text);
        if (!NameCharactersUsable(text)) continue;
        if (ListAsRequired(drive, name, fcb, mustBeNew)) {
            status = Status::Done;
            return;
        }
    }
}

void EditNumberField(FieldPosition at, bool create, Status& status) {
    const uint8_t savedContext = HelpContext;
    HelpContext = create ? HelpTopic::NumberOfFields : HelpTopic::LabelsAcross;
    for (;;) {
        EditText text;
        if (NumberFieldValue >= 1 && NumberFieldValue <= 9) {
            text.push(static_cast<uint8_t>('0' + NumberFieldValue));
            text.push(kBlank);
        } else if (NumberFieldValue == 10) {
            text.assign("10");
        }
        EditResult result = EditResult::Enter;
        uint8_t last = 0;
        EditLine({.valid = kDigits,
                  .row = at.row,
                  .column = at.column,
                  .maxLength = 2,
                  .width = 2,
                  .terminators = kNoTerminators},
                 text, result, last);
        if (result == EditResult::Esc) {
            status = Status::Cancelled;
            break;
        }
        // The digits after any leading blanks (a digit typed into the second
        // cell only); nothing else converts, and a failed conversion gives 0.
        std::string_view digits = text.view();
        while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
        const bool converted =
            !digits.empty() &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        NumberFieldValue = 0;
        if (converted)
            for (char c : digits)
                NumberFieldValue = static_cast<uint16_t>(NumberFieldValue * 10 + (c - '0'));
        if (result == EditResult::Up) {
            status = Status::Up;
            break;
        }
        if (converted && NumberFieldValue >= 1 && NumberFieldValue <= NumberFieldMax) {
            status = Status::Done;
            break;
        }
        Bell();
    }
    HelpContext = savedContext;
}

void ListNameDialogue(const ListOpenOptions& o, Status& status) {
    CritErrorStyle = CritErrorLayout::ShiftedRight;
    // A dialogue begins a new function: whatever the control blocks still hold
    // from the last one is let go, and what it wrote without closing is
    // dropped, as for any operation that was not completed.
    FcbAbandon(ListFcb);
    FcbAbandon(SecondListFcb);
    NumberFieldValue = 0;
    SecondListName.fill(kBlank);
    Dialogue d{o,
               {DataDrive, std::span<uint8_t, 8>(ListHeader.b.data() + HeaderOffset::ListName, 8),
                ListFcb, o.create},
               {DataDrive, SecondListName, SecondListFcb, o.secondMustBeNew},
               PrinterBox(o)};

    PutCharacter(o.at(FormField::FirstDrive), DataDrive);
    if (o.showSecondDrive) PutCharacter(o.at(FormField::SecondDrive), DataDrive);
    if (o.hasPrinter) ShowPrinterChoice(d.printerBox);

    status = Status::Done;
    FormField field = FormField::FirstName;
    for (;;) {
        EditFieldsFrom(d, field, status);
        if (status != Status::Cancelled) field = Confirm(o, status);
        if (status == Status::Cancelled) {
            // Nothing stays open after a cancelled dialogue; the checks wrote nothing.
            FcbAbandon(ListFcb);
            FcbAbandon(SecondListFcb);
            return;
        }
        if (field == FormField::None) return;
    }
}

bool UsableListName(std::string_view name) {
    if (name.empty() || name.size() > std::size_t{kNameLength}) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<uint8_t>(c);
        return kTypeable.test(b) && kFileNameCharacters.test(b);
    });
}

} // namespace rx
