// The list-name dialogue in which every function names the list or lists it
// works on: the data drive, the list name and, depending on the function, a
// number, a second drive and list name, and the printer; with the option
// records that configure it for each of its callers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/types.h"
#include "platform/fcb.h"

namespace rx {

// Where a field of the form stands on the screen.
struct FieldPosition {
    int row = 0;
    int column = 0;
};

// The fields of the form, in the order of the positions below.
enum class FormField : uint8_t {
    None = 0,
    FirstDrive = 1,
    FirstName = 2,
    Number = 3,
    SecondDrive = 4,
    SecondName = 5,
    Printer = 6,
};

// How a caller of OpenList configures the dialogue and the opening that
// follows it. A constant per caller, below.
struct ListOpenOptions {
    bool resetNames = false;      // the form has the number field; with create, NameMap
                                  // then gets that many empty field names
    bool showSecondDrive = false; // the second drive letter is shown when the form opens
    bool hasSecondList = false;   // the form has the second drive and second list name
    bool hasPrinter = false;      // the form has the printer field
    bool create = false;          // the first name must be new and its file is created;
                                  // otherwise the first list must exist
    bool secondMustBeNew = false; // the second name must be new; otherwise it must exist
    // First drive, first list name, number, second drive, second list name,
    // printer field (the first cell of its 36-cell box).
    std::array<FieldPosition, 6> positions{};
    bool openExisting = false; // OpenList loads the field names of the first list
    bool checkRoom = false;    // the function rewrites that list: OpenList refuses it
                               // when its drive lacks the room its save needs

    const FieldPosition& at(FormField f) const {
        return positions[static_cast<std::size_t>(f) - 1];
    }
};

// The options of every function that opens a list, named after that function.
// Single-list forms (add records, maintenance, search, sort, delete list):
// drive (13,39), name (15,44).
inline constexpr ListOpenOptions kSingleListOptions{
    .positions = {{{13, 39}, {15, 44}, {}, {}, {}, {}}},
    .openExisting = true,
};
inline constexpr ListOpenOptions kCreateListOptions{
    .resetNames = true,
    .create = true,
    .positions = {{{10, 28}, {12, 32}, {16, 51}, {}, {}, {}}},
};
// A single list that the function rewrites whole at its save.
inline constexpr ListOpenOptions kRewriteListOptions{
    .positions = kSingleListOptions.positions,
    .openExisting = true,
    .checkRoom = true,
};
// Adding records counts the room for the records it offers as well.
inline constexpr ListOpenOptions kAddRecordsOptions = kSingleListOptions;
inline constexpr ListOpenOptions kUpdateRecordsOptions = kRewriteListOptions;
inline constexpr ListOpenOptions kAddFieldsOptions = kRewriteListOptions;
inline constexpr ListOpenOptions kDeleteFieldsOptions = kRewriteListOptions;
inline constexpr ListOpenOptions kSearchListOptions = kRewriteListOptions;
inline constexpr ListOpenOptions kSortDialogueOptions = kRewriteListOptions;
// The list must exist but is not loaded: it is only deleted.
inline constexpr ListOpenOptions kDeleteListOptions{
    .positions = {{{13, 39}, {15, 44}, {}, {}, {}, {}}},
};
// Two lists, the second one new: the records selected go to it.
inline constexpr ListOpenOptions kSelectAndExtractOptions{
    .showSecondDrive = true,
    .hasSecondList = true,
    .secondMustBeNew = true,
    .positions = {{{8, 39}, {10, 40}, {}, {15, 39}, {17, 43}, {}}},
    .openExisting = true,
};
inline constexpr ListOpenOptions kRenameListOptions = kSelectAndExtractOptions;
inline constexpr ListOpenOptions kCopyListOptions = kSelectAndExtractOptions;
// Two existing lists: the second is appended to the first.
inline constexpr ListOpenOptions kAppendListOptions{
    .showSecondDrive = true,
    .hasSecondList = true,
    .positions = {{{8, 39}, {10, 40}, {}, {15, 39}, {17, 40}, {}}},
    .openExisting = true,
};
inline constexpr ListOpenOptions kPrintMasterListingOptions{
    .hasPrinter = true,
    .positions = {{{9, 39}, {10, 40}, {}, {}, {}, {15, 43}}},
    .openExisting = true,
};
// The number field holds the labels across (NumberFieldMax 4).
inline constexpr ListOpenOptions kPrintLabelsOptions{
    .resetNames = true,
    .hasPrinter = true,
    .positions = {{{9, 39}, {10, 40}, {12, 48}, {}, {}, {17, 43}}},
    .openExisting = true,
};

// A list name as file control blocks and the list header hold it: 8
// characters, blank padded.
using ListName = std::array<uint8_t, 8>;

// Upper and lower case of every drive letter found at start-up, A to K: the
// drives a drive field accepts.
extern ByteSet DriveLetters;

// The number typed in the number field: 0 each time the dialogue opens, then
// 1 to NumberFieldMax once the form is accepted.
extern uint16_t NumberFieldValue;
// Largest value of the number field, set by the caller before OpenList.
extern uint16_t NumberFieldMax;
// The second list name: blanks each time the dialogue opens.
extern ListName SecondListName;
// Control block of the second list's file.
extern Fcb SecondListFcb;

// The whole form. What ListFcb and SecondListFcb held before is let go first.
// status: Cancelled when the user gave up (Esc in a field or at the final
// question), and then neither holds an open file; otherwise Done, every list
// that must exist has been found and left open (PrepareListFcb), and every name
// that must be new was found free.
void ListNameDialogue(const ListOpenOptions& options, Status& status);

// Block 67 with DataDrive at (21,50); refreshes row 21.
void ShowDriveIndicator();

// The drive field: one cell holding DataDrive. Typed letters (a to z taken as
// A to Z) replace it; Enter, Down, Up, F10 and F2 accept a drive found at
// start-up (otherwise the bell), F2 then showing that drive's lists. status:
// Up, Done, or Cancelled after Esc (DataDrive restored).
void EditDriveField(FieldPosition at, Status& status);

// A list name field on drive: the typed name is upper-cased, checked for
// characters a file name may hold and looked for on the drive (extension DOC);
// it must be absent when mustBeNew, otherwise present, and is then left open in
// fcb. F2 shows the drive's lists, to pick a name (must exist) or to look at
// them (must be new). status: Done, Up (the name stored as typed, unchecked) or
// Cancelled.
void EditListNameField(char drive, std::span<uint8_t, 8> name, Fcb& fcb, FieldPosition at,
                       bool mustBeNew, Status& status);

// The number field: 1 to NumberFieldMax, typed in two digit cells. The help
// topic is that of the number of fields (create) or of the labels across
// while it is edited. status: Done, Up or Cancelled.
void EditNumberField(FieldPosition at, bool create, Status& status);

// Whether name (1 to 8 characters, any case) could be typed into a list name
// field and accepted there as the name of a list file.
bool UsableListName(std::string_view name);

// Record size 512 and random record 2: the first record after the header.
void PrepareListFcb(Fcb& fcb);

} // namespace rx
