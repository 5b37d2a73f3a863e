// Control-block fields: handles in the reserved bytes, sizes, dates, position.
#include "platform/fcb_fields.h"

#include <algorithm>

namespace rx {
namespace {

// Packs and unpacks the bytes of a control block that tie it to an open file or a search and that
// hold its position. StoreHandle writes the parts of the handle and then seals them with
// HandleCheck; LoadHandle computes that check again before it accepts them. FillOpened sets the
// fields for a fresh open, and Advance moves the position. Nothing is kept outside the block, so a
// copied block carries the same handle.
constexpr uint8_t kHandleMark = 0xA5;

// Where the parts of the handle lie in the control block.
constexpr int kHandleMarkAt = FcbOffset::Reserved;
constexpr int kHandleKindAt = FcbOffset::Reserved + 1;
constexpr int kHandleSlotAt = FcbOffset::Reserved + 2;
constexpr int kHandleGenerationAt = FcbOffset::Reserved + 3; // 4 bytes
constexpr int kHandleCheckAt = FcbOffset::Reserved + 7;

// Rotates the running value before mixing in each byte, so the order of the bytes counts as well
// as their values. The check byte itself lies outside the loop.
uint8_t HandleCheck(const Fcb& fcb) {
    uint8_t check = 0x5A;
    for (int i = kHandleMarkAt; i < kHandleCheckAt; ++i)
        check = static_cast<uint8_t>(((check << 1) | (check >> 7)) ^ fcb.b[i]);
    return check;
}

void PutWord(Fcb& fcb, int at, uint16_t value) {
    fcb.b[static_cast<std::size_t>(at)] = static_cast<uint8_t>(value);
    fcb.b[static_cast<std::size_t>(at) + 1] = static_cast<uint8_t>(value >> 8);
}

// The disk system's packed date and time of a modification time.
void PutDateTime(Fcb& fcb, time_t when) {
    std::tm local{};
    uint16_t date = (1 << 5) | 1; // 1 January 1980, the earliest it can hold
    uint16_t time = 0;
    // The packed year counts from 1980, so an earlier one would go negative; such a time keeps the
    // default date.
    if (::localtime_r(&when, &local) != nullptr && local.tm_year >= 80) {
        // The year has seven bits: 2107 gives 127, the largest that fits.
        const int year = std::min(local.tm_year + 1900, 2107);
        date =
            static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
        time =
            static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    }
    PutWord(fcb, FcbOffset::Date, date);
    PutWord(fcb, FcbOffset::Time, time);
}

} // namespace

void StoreHandle(Fcb& fcb, uint8_t kind, int index, uint32_t generation) {
    fcb.b[kHandleMarkAt] = kHandleMark;
    fcb.b[kHandleKindAt] = kind;
    fcb.b[kHandleSlotAt] = static_cast<uint8_t>(index);
    for (int i = 0; i < 4; ++i)
        fcb.b[kHandleGenerationAt + i] = static_cast<uint8_t>(generation >> (8 * i));
    // Must come last, because the check covers the seven bytes written above.
    fcb.b[kHandleCheckAt] = HandleCheck(fcb);
}

bool LoadHandle(const Fcb& fcb, uint8_t kind, int& index, uint32_t& generation) {
    if (fcb.b[kHandleMarkAt] != kHandleMark || fcb.b[kHandleKindAt] != kind ||
        fcb.b[kHandleCheckAt] != HandleCheck(fcb))
        return false;
    index = fcb.b[kHandleSlotAt];
    generation = 0;
    for (int i = 0; i < 4; ++i)
        generation |= static_cast<uint32_t>(fcb.b[kHandleGenerationAt + i]) << (8 * i);
    // Generation 0 counts as not open, so a handle stored with it is refused.
    return generation != 0;
}

uint32_t Saturated32(uint64_t value) {
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

void PutLong(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Replaces a record size set before the call with 128, but leaves the random record and the
// current record as they were.
void FillOpened(Fcb& fcb, int drive, uint64_t size, time_t modified) {
    fcb.b[FcbOffset::Drive] = static_cast<uint8_t>(drive);
    PutWord(fcb, FcbOffset::CurrentBlock, 0);
    fcb.setRecordSize(128);
    PutLong(&fcb.b[FcbOffset::FileSize], Saturated32(size));
    PutDateTime(fcb, modified);
}

uint64_t RecordSizeOf(const Fcb& fcb) {
    return fcb.recordSize() == 0 ? 128 : fcb.recordSize();
}

void Advance(Fcb& fcb, uint64_t records) {
    const auto next = static_cast<uint32_t>(fcb.randomRecord() + records);
    fcb.setRandomRecord(next);
    // Random record 300 becomes block 2, record 44.
    PutWord(fcb, FcbOffset::CurrentBlock, static_cast<uint16_t>(next / 128));
    fcb.b[FcbOffset::CurrentRecord] = static_cast<uint8_t>(next % 128);
}

} // namespace rx
