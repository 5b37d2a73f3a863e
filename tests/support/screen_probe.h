// Small helpers for tests that script keys and look at the screen: pushing a
// list of keys, the screen image, and what the user saw at each key read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen/screen_image.h"

namespace rx::test {

using Key = KeyPress;

inline void Push(const std::vector<Key>& keys) {
    for (const Key& k : keys) HeadlessPushKey(k.ch, k.ext);
}

// The 4000 bytes of the screen image.
inline std::vector<uint8_t> Image() {
    const uint8_t* p = ImageCell(0, 0);
    return {p, p + 4000};
}

// n characters of the image from (r, c).
inline std::string ImageText(int r, int c, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(ImageCell(r, c + i)[0]));
    return s;
}

// What the user saw at key read k: text of row r from column c, n cells
// (with HeadlessRecordScreens on).
inline std::string Seen(std::size_t k, int r, int c, int n) {
    return HeadlessScreensAtReads().at(k).substr(static_cast<std::size_t>(r * 81 + c),
                                                 static_cast<std::size_t>(n));
}

} // namespace rx::test
