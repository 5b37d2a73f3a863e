// The fields of a control block as the file service fills them in: the handle
// of an open file or a search in the reserved bytes, sizes, dates and the record
// position. Internal to the file service in src/platform.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/fcb.h"

namespace rx {

// The reserved bytes 24..31 carry a handle: a mark, the kind (an open file or a
// search), the slot, the slot's generation and a check byte. A handle that does
// not check, names a free slot or an earlier generation is not open.
inline constexpr uint8_t kFileHandle = 1;
inline constexpr uint8_t kSearchHandle = 2;
void StoreHandle(Fcb& fcb, uint8_t kind, int index, uint32_t generation);
bool LoadHandle(const Fcb& fcb, uint8_t kind, int& index, uint32_t& generation);

// value, or the largest 32-bit value when it is larger.
uint32_t Saturated32(uint64_t value);
// A little-endian long at at.
void PutLong(uint8_t* at, uint32_t value);
// What an open or create fills in, as the disk system does.
void FillOpened(Fcb& fcb, int drive, uint64_t size, time_t modified);
// The record size of the control block; 0 counts as 128.
uint64_t RecordSizeOf(const Fcb& fcb);
// Random record past the records moved; the current block and record follow it.
void Advance(Fcb& fcb, uint64_t records);

} // namespace rx
