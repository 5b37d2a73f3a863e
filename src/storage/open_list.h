// The open list's file control block. Opening a list (the list-name dialogue,
// then opening or creating the file) sets it; the record cache and the record
// transfer routines read and write the list through it.
#pragma once

#include "platform/fcb.h"

namespace rx {

// Control block of the open list's file: drive DataDrive, the list name,
// extension DOC, record size 512 once opened or created.
extern Fcb ListFcb;

} // namespace rx
