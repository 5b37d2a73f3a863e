// MainProgram: the start-up sequence, the main menu with its print, utilities
// and exit sub-menus, and the closing screen.
#include "startup/main_program.h"

#include <algorithm>
#include <span>

#include "config/configuration_editor.h"
#include "config/help.h"
#include "config/settings.h"
#include "entry/create_list.h"
#include "lists/list_name_dialogue.h"
#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/file_routines.h"
#include "platform/keys.h"
#include "printing/labels.h"
#include "printing/master_listing.h"
#include "retrieval/file_utilities.h"
#include "retrieval/maintenance_menu.h"
#include "retrieval/selection.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/critical_dialogue.h"
#include "screen/line_edit.h"
#include "screen/screen_image.h"
#include "startup/initialise.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_search.h"

namespace rx {

bool QuitRequested = false;
bool ShowMenuHint = true;

namespace {

EditText MenuChoice;
EditResult MenuResult = EditResult::Enter;

// W, P and Enter as (character, scan code) pairs of the keyboard buffer.
constexpr uint8_t kWordProcessorKeys[6] = {0x57, 0x1E, 0x50, 0x27, 0x0D, 0x1C};

// Reads one digit in the box at (24,48); returns its character, or 0 when the
// box was left empty.
char ReadMenuChoice() {
    static const ByteSet digits = ByteRange('0', '9');
    static const ByteSet none;
    uint8_t lastExtended = 0;
    MenuChoice.clear();
    EditLine(
        {.valid = digits, .row = 24, .column = 48, .maxLength = 1, .width = 1, .terminators = none},
        MenuChoice, MenuResult, lastExtended);
    return MenuChoice.len > 0 ? static_cast<char>(MenuChoice.ch[0]) : '\0';
}

void WrongKey() {
    Bell();
    ShowMenuHint = true;
}

void AllocateFieldLists() {
    InitialiseFieldList(NameMap, kNameCapacity);
    InitialiseFieldList(ChosenNames, kNameCapacity);
    for (FieldList* list : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
        InitialiseFieldList(*list, kValueCapacity);
}

// Shows a sub-menu's body and the prompt; returns the digit typed, or 0 on Esc.
char SubMenuChoice(uint8_t helpContext, uint8_t body, bool& escaped) {
    HelpContext = helpContext;
    ClearScreen();
    ShowCatalogueText(body);
    ShowCatalogueText(18);
    char choice = ReadMenuChoice();
    escaped = MenuResult == EditResult::Esc;
    return choice;
}

// Whether the sub-menu shows again after a choice or is left.
enum class AfterChoice : uint8_t { ShowAgain, Leave };

// One choice of a sub-menu: its digit and what it does. A choice without an
// action (nullptr) does nothing yet and the menu shows again.
struct MenuItem {
    char digit;
    AfterChoice (*action)();
};

// A sub-menu: its help topic, the block of its body and its choices.
struct SubMenu {
    uint8_t helpContext;
    uint8_t body;
    std::span<const MenuItem> items;
};

// Shows the sub-menu until a choice leaves it or Esc; a digit it does not
// offer gets the bell.
void RunSubMenu(const SubMenu& menu) {
    for (;;) {
        bool escaped = false;
        const char choice = SubMenuChoice(menu.helpContext, menu.body, escaped);
        if (escaped) return;
        const auto item = std::find_if(menu.items.begin(), menu.items.end(),
                                       [choice](const MenuItem& i) { return i.digit == choice; });
        if (item == menu.items.end()) {
            Bell();
            continue;
        }
        if (item->action != nullptr && item->action() == AfterChoice::Leave) return;
    }
}

AfterChoice BackToMainMenu() {
    return AfterChoice::Leave;
}

// A function that works on lists; the menu shows again after it.
template <void (*Function)(Status&)> AfterChoice Run() {
    Status status = Status::CarryOn;
    Function(status);
    return AfterChoice::ShowAgain;
}

// Exit choice 1: message 37, then the keys that start the word processor are
// queued for the shell and the program ends; Esc on the message goes back to
// the exit menu.
AfterChoice ExitToWordProcessor() {
    HideCursor();
    ClearScreen();
    uint16_t key = 0, ext = 0;
    ShowMessageWait(37, key, ext, AllBytes());
    if (key == Char::Esc) return AfterChoice::ShowAgain;
    QueueKeystrokes(kWordProcessorKeys, sizeof kWordProcessorKeys);
    QuitRequested = true;
    return AfterChoice::Leave;
}

AfterChoice ExitProgram() {
    QuitRequested = true;
    return AfterChoice::Leave;
}

constexpr MenuItem kPrintItems[] = {
    {'1', Run<PrintMasterListing>},
    {'2', Run<PrintLabels>},
    {'3', BackToMainMenu},
};
constexpr MenuItem kUtilitiesItems[] = {
    {'1', Run<SelectAndExtract>}, {'2', Run<AppendList>}, {'3', Run<RenameList>},
    {'4', Run<CopyList>},         {'5', Run<DeleteList>}, {'6', BackToMainMenu},
};
constexpr MenuItem kExitItems[] = {
    {'1', ExitToWordProcessor},
    {'2', ExitProgram},
    {'3', BackToMainMenu},
};

constexpr SubMenu kPrintMenu{HelpTopic::PrintMenu, 51, kPrintItems};
constexpr SubMenu kUtilitiesMenu{HelpTopic::UtilitiesMenu, 80, kUtilitiesItems};
constexpr SubMenu kExitMenu{HelpTopic::ExitMenu, 92, kExitItems};

void ShowClosingScreen() {
    ClearScreen();
    ShowCatalogueText(100);
    // The colour display goes back to the default scheme unless the user
    // chose the grey one.
    if (!MonochromeAdapter() && SystemConfig.colourSchemeNumber != 2)
        ApplyColourScheme(ColourScheme(3));
    RefreshScreen();
    SetCursor(22, 0);
}

} // namespace

bool MainProgram() {
    QuitRequested = false;
    DetectScreen();
    InstallCriticalErrorHandler();
    if (!InitialiseSystem()) return false;
    if (!LoadCatalogue()) return false;
    UseCriticalErrorDialogue();
    AllocateFieldLists();
    CritErrorStyle = CritErrorLayout::ShiftedRight;
    DataDrive = 'B';
    InitListHeader();
    NameMap.count = 0;
    ShowMenuHint = true;
    SearchActive = false;
    ShowOpeningHelp();

    while (!QuitRequested) {
        HelpContext = HelpTopic::MainMenu;
        ClearScreen();
        ShowCatalogueText(32);
        if (ShowMenuHint) ShowCatalogueText(64);
        ShowMenuHint = false;
        ShowCatalogueText(18);
        NumberFieldMax = 0;
        char choice = ReadMenuChoice();
        if (MenuResult == EditResult::Esc) continue;
        Status status = Status::CarryOn;
        switch (choice) {
        case '1':
            CreateList(status);
            break;
        case '2':
            AddRecords(status);
            break;
        case '4':
            MaintenanceMenu();
            break;
        case '6':
            ConfigurationEditor();
            break;
        case '3':
            RunSubMenu(kPrintMenu);
            break;
        case '5':
            RunSubMenu(kUtilitiesMenu);
            break;
        case '7':
            RunSubMenu(kExitMenu);
            break;
        default:
            WrongKey();
        }
        // Back at the main menu no list is open. A function may have left a
        // list it only read (or a cancelled dialogue a list it checked) open:
        // letting both control blocks go changes nothing on disk and frees
        // the lists for another copy of the program.
        FcbAbandon(ListFcb);
        FcbAbandon(SecondListFcb);
    }
    ShowClosingScreen();
    return true;
}

} // namespace rx
