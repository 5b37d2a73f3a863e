// Conventional memory: the arena behind every segment:offset address, the
// program segment prefix's memory-top word and the memory services.
#include "platform/memory.h"

#include <array>

namespace rx {

namespace {

// The 20-bit address space plus the 64 KB that FFFF:FFFF reaches past it.
constexpr uint32_t kArenaSize = 0x100000 + 0x10000;
std::array<uint8_t, kArenaSize> arena{};

unsigned machineKb = kDefaultMachineMemoryKb;
uint16_t blockParagraphs = 0; // size of the program's memory block; 0 = all it was given

uint16_t GivenParagraphs() {
    return static_cast<uint16_t>(machineKb * 64);
}

} // namespace

void SetMachineMemoryKb(unsigned kb) {
    machineKb = kb > kDefaultMachineMemoryKb ? kDefaultMachineMemoryKb : kb;
    blockParagraphs = 0;
}

uint8_t* FarAddress(uint16_t seg, uint16_t off) {
    return arena.data() + (static_cast<uint32_t>(seg) << 4) + off;
}

uint16_t PrefixMemoryTop() {
    uint16_t size = blockParagraphs != 0 ? blockParagraphs : GivenParagraphs();
    return static_cast<uint16_t>(kPrefixSegment + size);
}

int DosMajorVersion() {
    return 3;
}

uint16_t DosResizeBlock(uint16_t segment, uint16_t paragraphs, bool& ok) {
    // Only the program's own block exists; it can shrink, or grow up to what
    // the machine gave it.
    if (segment != kPrefixSegment) {
        ok = false;
        return 0;
    }
    if (paragraphs > GivenParagraphs()) {
        ok = false;
        return GivenParagraphs();
    }
    blockParagraphs = paragraphs;
    ok = true;
    return paragraphs;
}

} // namespace rx
