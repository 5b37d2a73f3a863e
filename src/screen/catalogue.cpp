// Loading and checking the message catalogue, and the block lookup.
#include "screen/catalogue.h"

#include "catalogue_sum.h"
#include "platform/console.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "screen/catalogue_text.h"

namespace rx {

std::array<uint8_t, kDataHeaderSize> CatalogueHeader{};
std::vector<uint8_t> CatalogueText;

namespace {

// Length of the text area that the blocks and the word sum cover (S).
std::size_t meaningfulLength = 0;

// Stands for every block number without a table entry, and for all blocks
// before the catalogue is loaded.
std::array<uint8_t, 8> emptyBlock = {1, 0, 0, 0, 1, 0, 0, 0};

uint16_t HeaderWord(std::size_t offset) {
    return static_cast<uint16_t>(CatalogueHeader[offset] | (CatalogueHeader[offset + 1] << 8));
}

// Every block must lie inside the text, and each of its rows must be encoded
// completely there. A file that passes the word sum was made by the builder,
// but nothing read from a disk is trusted.
bool BlocksAreSound() {
    const uint8_t* end = CatalogueText.data() + meaningfulLength;
    for (int n = 0; n < kCatalogueBlocks; ++n) {
        std::size_t offset = HeaderWord(OffsetTableEntry(static_cast<std::size_t>(n)));
        if (offset + kBlockRowsAt > meaningfulLength) return false;
        const uint8_t* block = CatalogueText.data() + offset;
        Rect t = BlockTextRect(block);
        TextCursor ptr{block + kBlockRowsAt, end};
        for (int row = t.r1; row <= t.r2; ++row)
            if (!SkipTextLine(t.c1, t.c2, ptr)) return false;
    }
    return true;
}

bool Fail(const char* message) {
    WriteStandardOutput(message);
    WriteStandardOutput("\n");
    return false;
}

} // namespace

uint16_t CatalogueWordSum(const uint8_t* text, std::size_t count) {
    // The low bytes and the high bytes summed apart (the compiler does these
    // in vector registers), then as words modulo 65536.
    uint32_t low = 0, high = 0;
    for (std::size_t i = 0; i < count; ++i) {
        low += text[2 * i];
        high += text[2 * i + 1];
    }
    return static_cast<uint16_t>(low + (high << 8));
}

bool LoadCatalogue() {
    Fcb fcb;
    FileStatus status;
    MakeFcb(fcb, ' ', "ROSTERIX", "TXT");
    FcbOpen(fcb, status);
    if (status != FileStatus::Ok) return Fail("ROSTERIX.TXT must be in default drive.");

    fcb.setRandomRecord(0);
    fcb.setRecordSize(kDataHeaderSize);
    CatalogueHeader.fill(0);
    BlockRead(fcb, CatalogueHeader.data(), 1);

    const std::size_t S = static_cast<std::size_t>(HeaderWord(kCatalogueLengthAt)) + 9;
    const std::size_t A = S - (S % 512) + 512;
    CatalogueText.assign(A, 0);
    BlockRead(fcb, CatalogueText.data(), static_cast<uint16_t>(A / 512));
    FcbClose(fcb, status);
    meaningfulLength = S;

    const bool sound = CatalogueWordSum(CatalogueText.data(), S / 2) == kCatalogueWordSum;
    if (!sound || !BlocksAreSound()) {
        CatalogueText.clear();
        meaningfulLength = 0;
        return Fail("Data Integrity Error.");
    }

    // Block 103 is the null block: showing or clearing it does nothing.
    uint8_t* null = CatalogueBlock(103);
    null[0] = 1;
    null[2] = 0;
    null[4] = 1;
    null[6] = 0;
    return true;
}

uint8_t* CatalogueBlock(uint8_t n) {
    if (n >= kCatalogueBlocks || CatalogueText.empty()) {
        emptyBlock = {1, 0, 0, 0, 1, 0, 0, 0};
        return emptyBlock.data();
    }
    return CatalogueText.data() + HeaderWord(OffsetTableEntry(static_cast<std::size_t>(n)));
}

const uint8_t* CatalogueEnd() {
    if (CatalogueText.empty()) return emptyBlock.data() + emptyBlock.size();
    return CatalogueText.data() + meaningfulLength;
}

} // namespace rx
