// Conventional memory: an arena addressed by 16-bit segments and offsets, in which
// the program segment prefix, the screen image and the far memory pool lie.
#pragma once

#include <cstdint>

namespace rx {

// Where the program is loaded and how the system lays it out.
inline constexpr uint16_t kPrefixSegment = 0x0C00;
inline constexpr uint16_t kDataSegment = kPrefixSegment + 0x135A;
inline constexpr unsigned kDefaultMachineMemoryKb = 592; // a 640 KB machine, from the prefix up

struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;
};

// Sets the memory the system gives the program, from its prefix up (at most 592 KB).
void SetMachineMemoryKb(unsigned kb);

// The 20-bit address space plus the 64 KB that FFFF:FFFF reaches past it.
inline constexpr uint32_t kArenaSize = 0x100000 + 0x10000;
// The arena's bytes; reached only through FarAddress.
extern uint8_t ArenaBytes[kArenaSize];

// Address of the byte at seg:off in the arena. The arena spans the whole
// 20-bit address space plus the wrap area, so every seg:off is valid. Inline:
// the far memory pool takes an address for every block it walks.
inline uint8_t* FarAddress(uint16_t seg, uint16_t off) {
    return ArenaBytes + (static_cast<uint32_t>(seg) << 4) + off;
}
inline uint8_t* FarAddress(FarPtr p) {
    return FarAddress(p.seg, p.off);
}

// The memory-top word of the program segment prefix (offset 2).
uint16_t PrefixMemoryTop();

// Disk-system services for memory.
int DosMajorVersion(); // 3
// Resizes the memory block at segment to paragraphs; returns the size granted
// (or, on failure, the largest available) and sets ok.
uint16_t DosResizeBlock(uint16_t segment, uint16_t paragraphs, bool& ok);

} // namespace rx
