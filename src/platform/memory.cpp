// Conventional memory: the arena behind every segment:offset address, the
// program segment prefix's memory-top word and the memory services.
#include "platform/memory.h"

namespace rx {

uint8_t ArenaBytes[kArenaSize]{};

namespace {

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
