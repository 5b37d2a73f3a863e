// Hand-made catalogue files for tests.
#include "support/catalogue_builder.h"

#include <cstring>

#include "catalogue_sum.h"
#include "screen/catalogue.h"

namespace rx::test {

// Builds binary catalogue and help files in memory. Both have a 512-byte header with a table of
// 16-bit offsets, low byte first, starting at byte 6 and counted from the start of the text that
// follows. Rows encoded by TextRow can go into the blocks that CraftCatalogue packs and balances;
// topics from CraftTopic are packed by CraftHelp, which adds no sum.
std::vector<uint8_t> TextRow(const char* text, uint8_t attribute) {
    std::size_t n = std::strlen(text);
    std::vector<uint8_t> row;
    row.reserve(3 + n);
    row.push_back(2);
    row.push_back(static_cast<uint8_t>(n));
    row.push_back(attribute);
    for (std::size_t i = 0; i < n; ++i) row.push_back(static_cast<uint8_t>(text[i]));
    return row;
}

std::vector<uint8_t> CraftCatalogue(const std::map<int, CraftedBlock>& blocks, bool balance,
                                    std::size_t minTextLength) {
    std::vector<uint8_t> text = {1, 0, 0, 0, 1, 0, 0, 0}; // shared empty block at offset 0
    std::vector<uint16_t> offsets(kCatalogueBlocks, 0);
    for (const auto& [n, b] : blocks) {
        // Block numbers must lie below kCatalogueBlocks. The first block given starts at 8, after
        // the shared empty one; if its rows are TextRow("Hi"), it takes 8 + 5 bytes and the next
        // starts at 21.
        offsets[static_cast<std::size_t>(n)] = static_cast<uint16_t>(text.size());
        for (int8_t v : b.clear) text.push_back(static_cast<uint8_t>(v));
        for (int8_t v : b.text) text.push_back(static_cast<uint8_t>(v));
        text.insert(text.end(), b.rows.begin(), b.rows.end());
    }
    // Leaves room for the balancing word: with a minimum of 100, 40 bytes grow to 98 here and to
    // 100 below.
    if (minTextLength >= 2 && text.size() < minTextLength - 2) text.resize(minTextLength - 2, 0);
    if (text.size() % 2) text.push_back(0);
    text.push_back(0);
    text.push_back(0); // the balancing word
    uint16_t sum = CatalogueWordSum(text.data(), text.size() / 2);
    if (balance) {
        // The sum was taken with the last word zero, so that word must hold the difference,
        // wrapped to 16 bits: a sum 5 above the target gives 0xFFFB.
        uint16_t fix = static_cast<uint16_t>(kCatalogueWordSum - sum);
        text[text.size() - 2] = static_cast<uint8_t>(fix);
        text[text.size() - 1] = static_cast<uint8_t>(fix >> 8);
    }

    std::vector<uint8_t> file(512, 0);
    const uint16_t L = static_cast<uint16_t>(text.size() - 9);
    file[2] = static_cast<uint8_t>(L);
    file[3] = static_cast<uint8_t>(L >> 8);
    for (int n = 0; n < kCatalogueBlocks; ++n) {
        file[6 + 2 * n] = static_cast<uint8_t>(offsets[n]);
        file[7 + 2 * n] = static_cast<uint8_t>(offsets[n] >> 8);
    }
    const std::size_t S = text.size();
    // An exact multiple still gains 512 bytes: 1000 gives 1024, but 1024 gives 1536. This padding
    // is in neither the sum nor the stored length.
    const std::size_t A = S - (S % 512) + 512;
    text.resize(A, 0);
    file.insert(file.end(), text.begin(), text.end());
    return file;
}

} // namespace rx::test

namespace rx::test {

std::vector<uint8_t> CraftTopic(int8_t firstRow, int8_t firstColumn, int8_t lastColumn,
                                const std::vector<std::string>& lines, int8_t windowLastRow) {
    const int width = lastColumn - firstColumn + 1;
    const int8_t lastRow = static_cast<int8_t>(firstRow + static_cast<int>(lines.size()) - 1);
    std::vector<uint8_t> t = {
        static_cast<uint8_t>(firstRow),      static_cast<uint8_t>(firstColumn),
        static_cast<uint8_t>(lastRow),       static_cast<uint8_t>(lastColumn),
        static_cast<uint8_t>(firstRow),      static_cast<uint8_t>(firstColumn),
        static_cast<uint8_t>(windowLastRow), static_cast<uint8_t>(lastColumn)};
    for (const std::string& line : lines) {
        std::string padded = line;
        // Cuts a longer line as well as padding a shorter one, so the count byte below always
        // fits.
        padded.resize(static_cast<std::size_t>(width), ' ');
        t.push_back(2);
        t.push_back(static_cast<uint8_t>(width));
        t.push_back(18);
        t.insert(t.end(), padded.begin(), padded.end());
    }
    return t;
}

std::vector<uint8_t> CraftHelp(const std::map<int, std::vector<uint8_t>>& topics) {
    std::vector<uint8_t> file(512, 0);
    std::vector<uint8_t> text;
    for (int t = 0; t <= 251; ++t) {
        file[6 + 2 * t] = static_cast<uint8_t>(text.size());
        file[7 + 2 * t] = static_cast<uint8_t>(text.size() >> 8);
        if (auto it = topics.find(t); it != topics.end())
            text.insert(text.end(), it->second.begin(), it->second.end());
        // The end of one topic is also the start slot of the next, so a topic not given has two
        // equal offsets. The end of topic 251 fills bytes 510 and 511, the last of the header.
        file[8 + 2 * t] = static_cast<uint8_t>(text.size());
        file[9 + 2 * t] = static_cast<uint8_t>(text.size() >> 8);
    }
    file.insert(file.end(), text.begin(), text.end());
    return file;
}

} // namespace rx::test
