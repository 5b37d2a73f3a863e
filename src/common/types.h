// Types shared by every layer: rectangles, status values, sets of byte values
// and length-prefixed strings of fixed capacity.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

namespace rx {

// First row, first column, last row, last column, inclusive; empty when the
// first row lies below the last.
struct Rect {
    int8_t r1 = 1, c1 = 0, r2 = 0, c2 = 0;
    bool empty() const { return r1 > r2; }
};

// The common result of dialogues and list functions.
enum class Status : uint8_t {
    Done = 0,      // done
    Up = 1,        // the user moved up out of a field
    Finished = 2,  // finished, or a terminator key
    Cancelled = 3, // cancelled by Esc or failed: the caller goes back one step
    CarryOn = 4,   // carry on
};

// A set of byte values: characters a field accepts, scan codes that end an input.
using ByteSet = std::bitset<256>;

inline ByteSet AllBytes() {
    return ByteSet{}.set();
}
inline ByteSet ByteRange(int first, int last) {
    ByteSet s;
    for (int i = first; i <= last; ++i) s.set(static_cast<std::size_t>(i));
    return s;
}

// Length-prefixed string: len characters of CP437 text, at most Capacity.
template <std::size_t Capacity> struct PString {
    static_assert(Capacity <= 255);
    uint8_t len = 0;
    std::array<uint8_t, Capacity> ch{};

    static constexpr std::size_t capacity() { return Capacity; }
    std::string_view view() const { return {reinterpret_cast<const char*>(ch.data()), len}; }
    void assign(std::string_view s) {
        len = static_cast<uint8_t>(s.size() < Capacity ? s.size() : Capacity);
        std::copy_n(reinterpret_cast<const uint8_t*>(s.data()), len, ch.begin());
    }
    bool push(uint8_t c) {
        if (len >= Capacity) return false;
        ch[len++] = c;
        return true;
    }
    void clear() { len = 0; }
};

// Text edited in a box; every editable string of the program holds up to 40.
using EditText = PString<40>;

} // namespace rx
