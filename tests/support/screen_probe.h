// Small helpers for tests that script keys and look at the screen: the keys of
// a script, pushing them, the screen image, what the user saw at each key read,
// and the text of catalogue blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/screen_image.h"

namespace rx::test {

using Key = KeyPress;
using Keys = std::vector<Key>;

constexpr Key Ch(char c) {
    return {static_cast<uint16_t>(static_cast<uint8_t>(c)), 0};
}
constexpr Key Ext(uint16_t scan) {
    return {0, scan};
}
inline constexpr Key kUp = Ext(Scan::Up), kDown = Ext(Scan::Down), kLeft = Ext(Scan::Left),
                     kRight = Ext(Scan::Right), kPgUp = Ext(Scan::PgUp), kPgDn = Ext(Scan::PgDn),
                     kHome = Ext(Scan::Home), kEnd = Ext(Scan::End), kDel = Ext(Scan::Del),
                     kF1 = Ext(Scan::F1), kF2 = Ext(Scan::F2), kF3 = Ext(Scan::F3),
                     kF4 = Ext(Scan::F4), kF5 = Ext(Scan::F5), kF6 = Ext(Scan::F6),
                     kF7 = Ext(Scan::F7), kF8 = Ext(Scan::F8), kF10 = Ext(Scan::F10);
inline constexpr Key kEnter{Char::Enter, 0}, kEsc{Char::Esc, 0}, kSpace{Char::Space, 0},
    kBack{Char::Backspace, 0};

// The keys that type text, one per byte.
inline Keys Text(std::string_view text) {
    Keys keys;
    for (char c : text) keys.push_back(Ch(c));
    return keys;
}
inline Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Keys operator+(Keys a, Key b) {
    a.push_back(b);
    return a;
}
inline Keys operator+(Key a, const Keys& b) {
    return Keys{a} + b;
}

inline void Push(const Keys& keys) {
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

// n characters of row r from column c of a recorded screen (HeadlessScreenText
// form: 25 rows of 80 characters, each ended by '\n'); '\0's past its end.
inline std::string ScreenText(const std::string& screen, int r, int c, int n) {
    const auto at = static_cast<std::size_t>(r * 81 + c);
    std::string s = at < screen.size() ? screen.substr(at, static_cast<std::size_t>(n)) : "";
    s.resize(static_cast<std::size_t>(n), '\0');
    return s;
}
inline char ScreenChar(const std::string& screen, int r, int c) {
    return ScreenText(screen, r, c, 1)[0];
}

// What the user saw at key read k: text of row r from column c, n cells
// (with HeadlessRecordScreens on).
inline std::string Seen(std::size_t k, int r, int c, int n) {
    return ScreenText(HeadlessScreensAtReads().at(k), r, c, n);
}

// What block n shows: the text of its text rectangle, row by row, as decoded
// on a blank screen (the screen image is left as it was).
struct BlockRows {
    int firstRow = 0, firstColumn = 0;
    std::vector<std::string> rows;
};
BlockRows RenderBlock(uint8_t n);

// True when the screen text (HeadlessScreenText form) shows block n's text.
bool ScreenShowsBlock(const std::string& screen, uint8_t n);

} // namespace rx::test
