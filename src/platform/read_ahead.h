// Reads of a file as opened, a larger piece at a time: the records a list
// operation reads one block after another come from one system call. Internal
// to the file service in src/platform.
#pragma once

#include <cstdint>

#include "platform/files_internal.h"

namespace rx {

// One piece is kept, of the file that read last: a file's ReadAhead tells
// whether it is that file's. Reset it when the file itself is written.
struct ReadAhead {
    uint64_t piece = 0; // 0: none
};

// Reads size bytes at `at` of fd into data; got tells how many there were
// before the file's end. With ahead, a read that the piece held comes from
// it, and one that it did not reads a larger piece into it; without, the
// bytes are read as asked. end is the file's size as last known: a short read
// that reaches it needs no further read to tell the end.
Outcome ReadThrough(ReadAhead* ahead, int fd, uint8_t* data, uint64_t size, uint64_t at,
                    uint64_t end, uint64_t& got);

} // namespace rx
