// System initialisation: the display, the settings, the drives, the colour
// scheme, the screen image and the memory the program may use.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "screen/types.h"

namespace rx {

extern ByteSet DriveLetters;  // upper and lower case of every drive found, A to K
extern uint16_t MemoryTop;    // first paragraph above the memory the program may use
extern uint16_t FarPoolStart; // first paragraph of the far memory pool
extern uint16_t BlockRecords; // records per cache block

void DetectScreen();
// Reads the settings file on the default drive: the configuration block when
// readBlock, and always the selected printer's definition. Returns false (the
// program ends) when the file cannot be opened.
bool ReadConfiguration(bool readBlock);
// All start-up work before the catalogue. Returns false after writing the
// failure message to standard output: the program then ends.
bool InitialiseSystem();

} // namespace rx
