// The shortest encoding of a row, found by a dynamic programme over its cells.
#include "data/row_encoding.h"

#include <limits>

namespace rx::data {

namespace {

constexpr std::size_t kMaxCount = 255;
constexpr std::size_t kMaxRawCells = kMaxCount / 2; // the raw count is in bytes, kept even

// best[i] holds the cheapest known encoding of the first i cells; bytes at its maximum means none
// is known yet.
struct Choice {
    std::size_t bytes = std::numeric_limits<std::size_t>::max();
    std::size_t items = 0;
    std::size_t from = 0; // the last item covers cells [from, here)
    RowOpcode op = RowOpcode::Raw;
};

// Writes one item: opcode, count, then the shared character or attribute once and the differing
// ones per cell. It checks nothing: cells must not be empty, must share what op stores once, and
// must fit the one-byte count, which EncodeRow sees to.
void AppendItem(std::vector<uint8_t>& out, std::span<const Cell> cells, RowOpcode op) {
    const auto k = static_cast<uint8_t>(cells.size());
    out.push_back(static_cast<uint8_t>(op));
    switch (op) {
    case RowOpcode::Raw:
        out.push_back(static_cast<uint8_t>(2 * cells.size()));
        for (const Cell& c : cells) {
            out.push_back(c.ch);
            out.push_back(c.attr);
        }
        break;
    case RowOpcode::OneCharacter:
        out.push_back(k);
        out.push_back(cells[0].ch);
        for (const Cell& c : cells) out.push_back(c.attr);
        break;
    case RowOpcode::OneAttribute:
        out.push_back(k);
        out.push_back(cells[0].attr);
        for (const Cell& c : cells) out.push_back(c.ch);
        break;
    case RowOpcode::Repeat:
        out.push_back(k);
        out.push_back(cells[0].ch);
        out.push_back(cells[0].attr);
        break;
    }
}

} // namespace

// Works forwards: from each position it tries the items that can start there and keeps the best
// way to reach each end. Five 'A' and one 'B' in one attribute cost 3 + 6 = 9 bytes as one
// OneAttribute item, but 4 + 4 = 8 as a Repeat of five and an item for the 'B', so the two items
// win. An empty row gives no bytes.
std::vector<uint8_t> EncodeRow(std::span<const Cell> cells) {
    const std::size_t n = cells.size();
    std::vector<Choice> best(n + 1);
    best[0].bytes = 0;
    for (std::size_t from = 0; from < n; ++from) {
        if (best[from].bytes == std::numeric_limits<std::size_t>::max()) continue;
        bool sameCell = true, sameChar = true, sameAttr = true;
        for (std::size_t to = from + 1; to <= n && to - from <= kMaxCount; ++to) {
            const Cell& first = cells[from];
            const Cell& last = cells[to - 1];
            // These flags can only turn false as the run grows, so each step compares just the new
            // last cell.
            sameChar = sameChar && last.ch == first.ch;
            sameAttr = sameAttr && last.attr == first.attr;
            sameCell = sameChar && sameAttr;
            const std::size_t m = to - from;
            auto consider = [&](RowOpcode op, std::size_t cost) {
                const std::size_t bytes = best[from].bytes + cost;
                const std::size_t items = best[from].items + 1;
                Choice& c = best[to];
                // On a tie the later start wins, so earlier items run as long
                // as they can; at the same start the first opcode tried wins.
                const bool better =
                    bytes < c.bytes ||
                    (bytes == c.bytes && (items < c.items || (items == c.items && from > c.from)));
                if (better) c = {bytes, items, from, op};
            };
            // The costs must match what AppendItem writes: opcode and count, then 2 bytes for
            // Repeat, 1 + m for the one-sided items, 2m for Raw. A single cell costs 4 bytes each
            // way, and Repeat, tried first, is taken.
            if (sameCell) consider(RowOpcode::Repeat, 4);
            if (sameAttr) consider(RowOpcode::OneAttribute, 3 + m);
            if (sameChar) consider(RowOpcode::OneCharacter, 3 + m);
            if (m <= kMaxRawCells) consider(RowOpcode::Raw, 2 + 2 * m);
        }
    }
    // Walk back from the end, then emit the items in order.
    std::vector<std::size_t> cuts;
    // The cuts are item ends, last one first, hence the reversed loop below.
    for (std::size_t at = n; at > 0; at = best[at].from) cuts.push_back(at);
    std::vector<uint8_t> out;
    std::size_t from = 0;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        AppendItem(out, cells.subspan(from, *it - from), best[*it].op);
        from = *it;
    }
    return out;
}

// pos moves past the items read, so calls in a row decode consecutive rows. On false, pos and
// cells keep what was read up to the fault.
bool DecodeRow(std::span<const uint8_t> data, std::size_t& pos, std::size_t width,
               std::vector<Cell>& cells) {
    cells.clear();
    while (cells.size() < width) {
        if (pos + 2 > data.size()) return false;
        const uint8_t op = data[pos];
        const std::size_t k = data[pos + 1];
        pos += 2;
        switch (op) {
        case 0:
            if (k % 2 != 0 || pos + k > data.size()) return false;
            for (std::size_t i = 0; i < k; i += 2)
                cells.push_back({data[pos + i], data[pos + i + 1]});
            pos += k;
            break;
        case 1:
            if (pos + 1 + k > data.size()) return false;
            for (std::size_t i = 0; i < k; ++i) cells.push_back({data[pos], data[pos + 1 + i]});
            pos += 1 + k;
            break;
        case 2:
            if (pos + 1 + k > data.size()) return false;
            for (std::size_t i = 0; i < k; ++i) cells.push_back({data[pos + 1 + i], data[pos]});
            pos += 1 + k;
            break;
        case 3:
            if (pos + 2 > data.size()) return false;
            for (std::size_t i = 0; i < k; ++i) cells.push_back({data[pos], data[pos + 1]});
            pos += 2;
            break;
        default:
            return false;
        }
        if (k == 0) return false;
    }
    // The last item may overshoot width, which the loop condition alone would not catch.
    return cells.size() == width;
}

} // namespace rx::data
