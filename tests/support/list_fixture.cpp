// List files built byte by byte for tests.
#include "support/list_fixture.h"

#include <algorithm>
#include <ctime>

namespace rx::test {

// The prefix before the first pair is 90 bytes: nine fixed bytes, 80 of 0x2E and one 0xAE. A pair
// then costs its two texts plus four separators, so name "A" with value "x" becomes C3 41 C3 AE 78
// C3 AE, starting at offset 90.
Bytes RecordBlock(const std::vector<std::string>& names, const std::vector<std::string>& values) {
    Bytes r = {0x01, 0x00, 0xFF, 0x03, 0xB3, 0x31, 0x2E, 0x2E, 0xAF};
    r.insert(r.end(), 80, 0x2E);
    r.push_back(0xAE);
    for (std::size_t i = 0; i < names.size(); ++i) {
        r.push_back(0xC3);
        r.insert(r.end(), names[i].begin(), names[i].end());
        r.push_back(0xC3);
        r.push_back(0xAE);
        // A record may give fewer values than there are names; the missing ones become empty
        // values, so the pair keeps its separators.
        const std::string v = i < values.size() ? values[i] : "";
        r.insert(r.end(), v.begin(), v.end());
        r.push_back(0xC3);
        r.push_back(0xAE);
    }
    // Pads with zeros to the fixed record size. A longer record would be cut here, so names and
    // values have to fit in the 422 bytes after the prefix.
    r.resize(512, 0);
    return r;
}

Bytes HeaderBytes(const std::string& name, const std::string& created, const std::string& updated,
                  int count) {
    Bytes h(1024, 0);
    // The blanks go in before the name is copied over them, so a short name ends up space-padded
    // to 40 bytes. A longer one would run on into the bytes behind the field.
    std::fill(h.begin(), h.begin() + 0x28, ' ');
    std::fill(h.begin() + 0x1BA, h.begin() + 0x1C2, ' ');
    std::copy(name.begin(), name.end(), h.begin());
    const std::string banner = "This list was created by the ROSTERIX! list processor.";
    std::copy(banner.begin(), banner.end(), h.begin() + 0x152);
    // The two dates lie back to back, eight bytes each (0x194 and 0x19C). A longer created date
    // would lose its tail to the updated date.
    std::copy(created.begin(), created.end(), h.begin() + 0x194);
    std::copy(updated.begin(), updated.end(), h.begin() + 0x19C);
    h[0x1FC] = static_cast<uint8_t>(count);
    h[0x1FE] = 1;
    // With count 3, bytes 0x200 to 0x202 become 2, 3, 4, byte 0x300 becomes 4, and 0x302 to 0x305
    // become 1. The limit of 253 keeps the second table inside the header: 0x303 + 252 is 0x3FF,
    // its last byte.
    for (int k = 1; k <= count; ++k) {
        h[0x200 + k - 1] = static_cast<uint8_t>(k + 1);
        if (k <= 253) h[0x303 + k - 1] = 1;
    }
    h[0x300] = static_cast<uint8_t>(count + 1);
    if (count > 0) h[0x302] = 1;
    return h;
}

Bytes ListFileBytes(const std::string& name, const std::string& created, const std::string& updated,
                    const std::vector<std::string>& names,
                    const std::vector<std::vector<std::string>>& records) {
    Bytes f = HeaderBytes(name, created, updated, static_cast<int>(records.size()));
    for (const auto& values : records) {
        Bytes r = RecordBlock(names, values);
        f.insert(f.end(), r.begin(), r.end());
    }
    return f;
}

std::string FirstDifference(const Bytes& a, const Bytes& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "offset 0x%zx: %02x against %02x (sizes %zu, %zu)", i,
                          a[i], b[i], a.size(), b.size());
            return text;
        }
    // Reached when the shorter file is a prefix of the other, so the lengths are the sole
    // difference left to report.
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size());
    return "same";
}

std::string HeaderDateToday() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[48];
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the % 100: year 2025 is held
    // as 125 and printed as 25. The result is eight characters, the width of a header date.
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100);
    return text;
}

} // namespace rx::test
