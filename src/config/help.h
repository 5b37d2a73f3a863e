// The help viewer: F1 help for the topic of the current screen and the opening
// screen, both read from ROSTERIX.HLP.
#pragma once

#include <cstdint>

#include "common/data_layout.h"
#include "common/types.h"
#include "screen/page_scroll.h"

namespace rx {

// The help topics of ROSTERIX.HLP, named for the screen each explains.
namespace HelpTopic {
inline constexpr uint8_t PrinterList = 0;       // choosing a printer
inline constexpr uint8_t SearchText = 1;        // typing the search text
inline constexpr uint8_t UtilitiesMenu = 2;     // the utilities menu
inline constexpr uint8_t WordPicker = 4;        // the word of each sort key or criterion
inline constexpr uint8_t SelectionFields = 5;   // choosing the fields to test
inline constexpr uint8_t SelectionCriteria = 6; // the criteria form
inline constexpr uint8_t ListName = 7;          // the list-name dialogue
inline constexpr uint8_t FieldNames = 8;        // field names of a new list, new fields
inline constexpr uint8_t MainMenu = 9;          // the main menu
inline constexpr uint8_t RecordForm = 10;       // the record form
inline constexpr uint8_t NumberOfFields = 11;   // the number of fields of a new list
inline constexpr uint8_t LabelsAcross = 12;     // labels across
inline constexpr uint8_t LabelFields = 13;      // choosing the fields of the labels
inline constexpr uint8_t PrintMenu = 14;        // the print menu and the label print prompt
inline constexpr uint8_t UpdateFields = 15;     // choosing the fields to change
inline constexpr uint8_t NewFieldCount = 16;    // how many fields to add
inline constexpr uint8_t DeleteFields = 17;     // choosing the fields to delete
inline constexpr uint8_t SearchField = 18;      // choosing the field to search
inline constexpr uint8_t SortKeys = 19;         // choosing the sort keys
inline constexpr uint8_t SortDirections = 20;   // the sort directions
inline constexpr uint8_t MaintenanceMenu = 21;  // the list maintenance menu
inline constexpr uint8_t Configuration = 22;    // the configuration editor
inline constexpr uint8_t ExitMenu = 23;         // the exit menu
inline constexpr uint8_t Opening = 24;          // the opening screen
inline constexpr uint8_t RecordTable = 35;      // the table of the list (F9 in the record form)
inline constexpr uint8_t LabelSheets = 30;      // the sheet screen of the label-sheet printer
inline constexpr uint8_t LabelPreview = 31;     // the preview of a run on sheets
} // namespace HelpTopic

// Help topic of the current screen: every screen sets it, F1 shows it.
extern uint8_t HelpContext;

void ShowHelp();
void ShowOpeningHelp();
void ShowHelpTopic(const Rect& limit, uint16_t exitKey, uint8_t topic, PageKeys keys);
// Shows a loaded topic (its 8 rectangle bytes, then the lines) and reads keys
// until the exit key or Esc.
void ShowTextPage(const uint8_t* topic, std::size_t size, uint16_t exitKey, uint16_t& key,
                  uint16_t& ext, PageKeys keys);

} // namespace rx
