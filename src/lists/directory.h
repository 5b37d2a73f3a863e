// The directory of lists: the lists on a drive, sorted by name, shown in a
// narrow window beside the list-name dialogue to pick one or to look at them.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/types.h"

namespace rx {

// Shows block over the screen with the names of the files *.extension on drive
// (' ' for the default drive) in a window of box's rows from its top, 8 columns
// from its left column. In pick mode the bar chooses a name with F10 and it is
// left in the image at (echoRow, echoColumn); in view mode the names are only
// scrolled, until F2 or an ordinary key. The screen under the block is restored
// afterwards (not refreshed). status: Cancelled after Esc, or when a critical
// error was given up while the directory was read; otherwise Done.
enum class DirectoryUse : uint8_t { View, Pick };
struct DirectoryChoice {
    uint8_t block = 0; // the catalogue block around the names
    Rect box{};        // where the names are shown
    std::string_view extension{};
    char drive = 'B';
    DirectoryUse use = DirectoryUse::View;
    int echoRow = 0; // where a picked name is echoed
    int echoColumn = 0;
};
void ChooseFromDirectory(const DirectoryChoice& choice, Status& status);
// The directory in view mode.
void ViewDirectory(uint8_t block, const Rect& box, std::string_view extension, char drive,
                   Status& status);

} // namespace rx
